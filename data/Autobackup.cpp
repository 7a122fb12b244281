#include "data/Autobackup.h"

#include "vesk/Veskdiagnostics.h"

#include <QMetaObject>

namespace {

std::function<void(const QString&)>& lineHook()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

} // namespace

TAutomaticBackup::TAutomaticBackup(const TInstallSettings& settings, QObject* parent)
    : QObject(parent), m_settings(settings)
{
}

TAutomaticBackup::~TAutomaticBackup()
{
    Cancel();
}

bool TAutomaticBackup::StartIfDue(const QDateTime& now)
{
    if (Running() || !TBackupService(m_settings).AutomaticDue(now.date()))
        return false;
    m_cancel = false;
    const int run = ++m_run;
    m_thread = std::thread([this, run, now, settings = m_settings] {
        TOutcome outcome;
        try {
            outcome = TBackupService(settings).RunAutomatic(now, [this](int, const QString& line) {
                if (lineHook())
                    lineHook()(line);
                return !m_cancel.load();
            });
        } catch (const std::exception& e) {
            // Nothing in the run should raise past it; if something does, it is a failure.
            outcome.kind = TOutcome::TKind::Failed;
            outcome.message =
                QStringLiteral("%1 的自动备份失败：%2")
                    .arg(now.toString(QStringLiteral("yyyy-MM-dd HH:mm")), QString::fromLocal8Bit(e.what()));
        }
        // The owner learns of the end in its own thread; a cancel has waited for us
        // instead (we live until it has).
        QMetaObject::invokeMethod(
            this,
            [this, run, outcome] {
                if (m_run == run)
                    ended(outcome);
            },
            Qt::QueuedConnection);
    });
    return true;
}

void TAutomaticBackup::ended(const TOutcome& outcome)
{
    if (m_thread.joinable())
        m_thread.join();
    if (outcome.kind == TOutcome::TKind::Failed)
        qCWarning(lcVesk).noquote() << "automatic backup failed:" << outcome.message;
    else if (outcome.kind == TOutcome::TKind::Made)
        qCInfo(lcVesk).noquote() << "automatic backup made:" << outcome.file;
    emit Finished(outcome);
}

void TAutomaticBackup::Cancel()
{
    if (!m_thread.joinable())
        return;
    ++m_run;
    m_cancel = true;
    m_thread.join();
    qCInfo(lcVesk) << "automatic backup cancelled; it is made at the next start";
}

void TAutomaticBackup::SetLineHook(std::function<void(const QString&)> hook)
{
    lineHook() = std::move(hook);
}
