#include "app/Aboutfrm.h"

#include "app/Tamosystem.h"
#include "ui/Showdatafam.h"
#include "vesk/Veskbase.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromUtf8(name));
    label->setAlignment(Qt::AlignCenter);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

T关于窗口::T关于窗口(QWidget* owner, const TInstallSettings& settings)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("关于窗口"));
    setWindowTitle(QStringLiteral("关于"));
    setFont(SongFont(14));
    setFixedSize(377, 268);

    // A groove: lowered outside, raised inside.
    pnl2 = new QFrame(this);
    pnl2->setObjectName(QStringLiteral("pnl2"));
    pnl2->setFrameStyle(QFrame::Box | QFrame::Sunken);
    pnl2->setLineWidth(1);
    pnl2->setMidLineWidth(0);

    lbl软件名 = makeLabel(pnl2, "lbl软件名", AppNameVersion);
    QFont title = SongFont(18);
    title.setBold(true);
    lbl软件名->setFont(title);
    lbl版权 = makeLabel(pnl2, "lbl版权", settings.notice);
    lbl版权->setWordWrap(true);
    lblWeb = makeLabel(pnl2, "lblWeb", settings.homePage);
    lblMail = makeLabel(pnl2, "lblMail", settings.mail);
    for (QLabel* link : {lblWeb, lblMail}) {
        link->setCursor(Qt::PointingHandCursor);
        QFont f = link->font();
        f.setUnderline(true);
        link->setFont(f);
        QPalette p = link->palette();
        p.setColor(QPalette::WindowText, p.color(QPalette::Link));
        link->setPalette(p);
        // Reachable by keyboard too: Tab to it, then Space or Enter.
        link->setFocusPolicy(Qt::TabFocus);
        link->installEventFilter(this);
    }

    auto* inner = new QVBoxLayout(pnl2);
    inner->setContentsMargins(16, 12, 16, 12);
    inner->setSpacing(10);
    inner->addStretch(2);
    inner->addWidget(lbl软件名);
    inner->addWidget(lbl版权);
    inner->addStretch(3);
    inner->addWidget(lblWeb);
    inner->addWidget(lblMail);
    inner->addStretch(2);

    btn关闭 = new QPushButton(QStringLiteral("关闭"), this);
    btn关闭->setObjectName(QStringLiteral("btn关闭"));
    btn关闭->setMinimumWidth(75);
    btn关闭->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btn关闭);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);
    layout->addWidget(pnl2, 1);
    layout->addLayout(buttons);

    btn关闭->setFocus();
    connect(btn关闭, &QPushButton::clicked, this, [this] { btn关闭Click(); });
}

void T关于窗口::lblWebClick()
{
    StartProgram(QStringLiteral("http://") + lblWeb->text(), QStringLiteral("0"), QStringLiteral("0"));
}

void T关于窗口::lblMailClick()
{
    StartProgram(QStringLiteral("mailto:") + lblMail->text(), QStringLiteral("0"), QStringLiteral("0"));
}

void T关于窗口::btn关闭Click()
{
    close();
}

bool T关于窗口::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lblWeb || watched == lblMail) {
        bool activate = false;
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            auto* label = static_cast<QLabel*>(watched);
            activate =
                mouse->button() == Qt::LeftButton && label->rect().contains(mouse->position().toPoint());
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            activate = key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
        }
        if (activate) {
            watched == lblWeb ? lblWebClick() : lblMailClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
