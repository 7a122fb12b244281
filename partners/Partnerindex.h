// The partners a typed text means: by name, part of the name, or pinyin initials
// and spelling ("hd" and "huadong" find 华东贸易), best matches first.
#pragma once

#include "partners/Customerdm.h"

#include <QAbstractListModel>
#include <QFuture>
#include <QList>
#include <vector>

class TPartnerIndex
{
public:
    TPartnerIndex() = default;
    TPartnerIndex(const TPartnerIndex&) = delete;
    TPartnerIndex& operator=(const TPartnerIndex&) = delete;
    ~TPartnerIndex();

    // The pinyin of the names is worked out at once on another thread; a search
    // waits for it only when it comes first.
    void SetPartners(const QList<TPartnerName>& partners);
    void Add(const TPartnerName& partner);
    const QList<TPartnerName>& Partners() const { return m_partners; }

    // Rows of Partners() that match, at most limit: names that begin with the text
    // or whose pinyin begins with it, then those that contain it, each in key order.
    // Case does not count; blanks around the text do not either.
    QList<int> Find(const QString& text, int limit = 50);
    // The partners named exactly so (blanks around do not count).
    QList<int> Named(const QString& name) const;

private:
    void waitForPinyin();

    QList<TPartnerName> m_partners;
    std::vector<QString> m_initials, m_spelled;
    struct Pinyin
    {
        std::vector<QString> initials, spelled;
    };
    QFuture<Pinyin> m_pinyin; // worked out from a copy of the names, taken over once done
};

// What the partner box offers under itself: the matching partners and, when none is
// named exactly as typed, a row that adds a partner of that name.
class TPartnerChoices : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit TPartnerChoices(QObject* parent = nullptr);

    TPartnerIndex& Index() { return m_index; }
    void Search(const QString& text);

    // The partner of a row; null when the row adds a partner.
    const TPartnerName* PartnerAt(int row) const;
    // The name a row adds; empty for a partner's row.
    QString NewNameAt(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    static QString NewPartnerText(const QString& name);

private:
    TPartnerIndex m_index;
    QList<int> m_found;
    QString m_newName;
};
