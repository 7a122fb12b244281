// The partner lookup: a small window under the partner box that lists partners by
// name as the search is typed, can add one, and writes the chosen partner into its
// caller's variables.
#pragma once

#include <QDialog>
#include <QString>

class QAction;
class QFrame;
class QLineEdit;
class T往来单位模块;

namespace vesk {
class TVeskDataGrid;
}

class T查询往来单位 : public QDialog
{
    Q_OBJECT

public:
    explicit T查询往来单位(QWidget* owner = nullptr);
    ~T查询往来单位() override;

    QFrame* pnl1;
    QLineEdit* edt查询;
    QAction* act新增; // the search box's left button: a new partner
    QAction* act查询; // its right button: search
    vesk::TVeskDataGrid* grd1;

    QString* IndexTarget = nullptr; // not owned; the chosen partner's key goes here
    QString* NameTarget = nullptr;  // not owned; the chosen partner's name goes here
    T往来单位模块* Partners;        // owned; the grid shows its rows

    // Puts the window under the field, or above it where the screen ends first; on
    // the screen in any case.
    void PlaceBelow(const QWidget* field);
    // Shows text in the search box and lists what it finds.
    void Search(const QString& text);

    // Lists the partners whose name contains the search text ('%' and '_' act as
    // wildcards), by key; every partner for an empty text. The first one found is
    // the highlighted one.
    void edt查询RightButtonClick();
    // Enter in the search box: the highlighted partner of what the box now says,
    // never one listed for an earlier text; nothing while none is listed.
    void edt查询Enter();
    // Adds a partner through the partner dialog; the list then shows it and it is
    // chosen, as if double-clicked.
    void edt查询LeftButtonClick();
    void ChooseAdded(const QString& name);
    // Chooses the current row when there is one, then closes in every case.
    void grd1DblClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QString m_listed; // the text the list was searched for
};
