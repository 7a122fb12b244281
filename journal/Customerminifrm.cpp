#include "journal/Customerminifrm.h"
#include "vesk/Veskdiagnostics.h"

#include "data/Maindm.h"
#include "partners/Customerdm.h"
#include "partners/Customereditfrm.h"
#include "ui/Accessrights.h"
#include "ui/Showdatafam.h"
#include "ui/Toolbarpictures.h"
#include "vesk/Veskbase.h"
#include "vesk/Veskdatagrid.h"
#include "vesk/Veskdataset.h"

#include <QAction>
#include <QCursor>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

namespace {

QIcon smallPicture(int normal, int hot, QStyle::StandardPixmap fallback, const QStyle* style)
{
    const QIcon icon = ToolbarPictures().il16.Icon(normal, hot);
    return icon.isNull() ? style->standardIcon(fallback) : icon;
}

} // namespace

T查询往来单位::T查询往来单位(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint)
{
    setWindowTitle(QStringLiteral("查找往来单位"));
    setFont(SongFont(14));

    pnl1 = new QFrame(this);
    pnl1->setObjectName(QStringLiteral("pnl1"));
    pnl1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    pnl1->setFixedHeight(35);

    edt查询 = new QLineEdit(pnl1);
    edt查询->setObjectName(QStringLiteral("edt查询"));
    edt查询->setToolTip(QStringLiteral("写入往来单位名称"));
    edt查询->setPlaceholderText(QStringLiteral("写入往来单位名称"));
    // il16: 0/1 search, 2/3 add (normal/hot).
    act新增 = edt查询->addAction(smallPicture(2, 3, QStyle::SP_FileDialogNewFolder, style()),
                                 QLineEdit::LeadingPosition);
    act新增->setObjectName(QStringLiteral("act新增"));
    act新增->setToolTip(QStringLiteral("添加往来单位"));
    act查询 = edt查询->addAction(smallPicture(0, 1, QStyle::SP_FileDialogContentsView, style()),
                                 QLineEdit::TrailingPosition);
    act查询->setObjectName(QStringLiteral("act查询"));
    act查询->setToolTip(QStringLiteral("查询"));

    auto* bar = new QHBoxLayout(pnl1);
    bar->setContentsMargins(4, 3, 4, 3);
    bar->addWidget(edt查询);

    grd1 = new vesk::TVeskDataGrid(this);
    grd1->setObjectName(QStringLiteral("grd1"));
    grd1->setToolTip(QStringLiteral("双击选定的记录"));
    grd1->SetColumns({{CustomerColumns[cc索引], QStringLiteral("编号"), Qt::AlignRight, 65},
                      {CustomerColumns[cc单位名称], QString(), Qt::AlignHCenter, 110}});
    // The name takes the room the window has beyond its designed width.
    grd1->horizontalHeader()->setStretchLastSection(true);
    // A double click anywhere in the grid counts, rows or empty space.
    grd1->viewport()->installEventFilter(this);
    grd1->installEventFilter(this);
    edt查询->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pnl1);
    layout->addWidget(grd1, 1);
    setFixedSize(300, 360);
    edt查询->setAccessibleName(QStringLiteral("查找往来单位"));
    grd1->setAccessibleName(QStringLiteral("往来单位列表"));

    move(QCursor::pos());

    Partners = new T往来单位模块(this);
    Partners->setObjectName(QStringLiteral("Partners"));
    grd1->SetDataSet(Partners->ds数据);

    connect(act查询, &QAction::triggered, this, [this] { edt查询RightButtonClick(); });
    // The list follows the search as it is typed.
    connect(edt查询, &QLineEdit::textChanged, this, [this] { edt查询RightButtonClick(); });
    connect(edt查询, &QLineEdit::returnPressed, this,
            [this] { GuardUserAction(this, [this] { edt查询Enter(); }); });
    connect(act新增, &QAction::triggered, this,
            [this] { GuardUserAction(this, [this] { edt查询LeftButtonClick(); }); });

    edt查询RightButtonClick();
}

T查询往来单位::~T查询往来单位() = default;

void T查询往来单位::PlaceBelow(const QWidget* field)
{
    const QRect frame = frameGeometry();
    const QSize outer = frame.isValid() ? frame.size() : size();
    QPoint at = field->mapToGlobal(QPoint(0, field->height()));
    if (const QScreen* screen = field->screen()) {
        const QRect room = screen->availableGeometry();
        if (at.y() + outer.height() > room.bottom())
            at.setY(field->mapToGlobal(QPoint(0, 0)).y() - outer.height());
        at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - outer.width())));
        at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() - outer.height())));
    }
    move(at);
}

void T查询往来单位::Search(const QString& text)
{
    edt查询->setText(text);
    if (m_listed != text)
        edt查询RightButtonClick();
}

void T查询往来单位::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Typing searches at once; Down goes on to the list.
    edt查询->setFocus();
}

void T查询往来单位::edt查询Enter()
{
    if (m_listed != edt查询->text())
        edt查询RightButtonClick();
    if (m_listed == edt查询->text() && Partners->ds数据->Active() && Partners->ds数据->RecordCount() > 0)
        grd1DblClick();
}

void T查询往来单位::edt查询RightButtonClick()
{
    const QString text = edt查询->text();
    m_listed.clear();
    try {
        Partners->Query单位名称(text);
        m_listed = text;
    } catch (const TConnectionLost& e) {
        ErrorBox(e.Message(), this);
    } catch (...) {
        ErrorBox(vesk::WithCause(QStringLiteral("查询数据出错")), this);
    }
}

void T查询往来单位::edt查询LeftButtonClick()
{
    if (!CheckRight(TRight::Add, this))
        return;
    QPointer<T往来单位模块> partners = new T往来单位模块(this);
    QPointer<T往来单位编辑窗口> dialog = new T往来单位编辑窗口(this);
    // Not prepared: the dialog keeps its design caption and adds (TEditMode::Add).
    dialog->SetModule(partners);
    const bool added = dialog->exec() == QDialog::Accepted;
    const QString name = dialog ? dialog->edt单位名称->text() : QString();
    delete dialog;
    delete partners;
    if (added)
        ChooseAdded(name);
}

void T查询往来单位::ChooseAdded(const QString& name)
{
    // The newest partner of that name is the one just added (keys only grow).
    auto findNewest = [this, &name] {
        vesk::TVeskDataSet* rows = Partners->ds数据;
        int newest = 0;
        qint64 newestKey = -1;
        for (int row = 1; row <= rows->RecordCount(); ++row) {
            rows->SetRecNo(row);
            const qint64 key = Partners->Get索引().toLongLong();
            if (Partners->Get单位名称() == name && key > newestKey) {
                newest = row;
                newestKey = key;
            }
        }
        return newest;
    };
    edt查询RightButtonClick();
    int row = findNewest();
    if (row == 0 && !edt查询->text().isEmpty()) {
        // The search text would hide it: list everything.
        edt查询->clear();
        edt查询RightButtonClick();
        row = findNewest();
    }
    if (row == 0)
        return;
    Partners->ds数据->SetRecNo(row);
    grd1DblClick();
}

void T查询往来单位::grd1DblClick()
{
    const vesk::TVeskDataSet* rows = Partners->ds数据;
    if (rows->Active() && rows->RecordCount() > 0) {
        // A failing re-read leaves the targets and the window as they are.
        Partners->ReadData();
        const QString key = Partners->Get索引();
        const QString name = Partners->Get单位名称();
        if (IndexTarget)
            *IndexTarget = key;
        if (NameTarget)
            *NameTarget = name;
        accept();
        return;
    }
    reject();
}

bool T查询往来单位::eventFilter(QObject* watched, QEvent* event)
{
    // Down in the search box goes on to the list.
    if (watched == edt查询 && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down && Partners->ds数据->RecordCount() > 0) {
        grd1->setFocus(Qt::TabFocusReason);
        return true;
    }
    const bool doubleClick = event->type() == QEvent::MouseButtonDblClick && watched == grd1->viewport() &&
                             static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
    // Enter on the list chooses as a double click does.
    const bool enter = event->type() == QEvent::KeyPress && watched == grd1 &&
                       (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return ||
                        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Enter);
    if (doubleClick || enter) {
        GuardUserAction(this, [this] { grd1DblClick(); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
