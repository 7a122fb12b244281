#include "partners/Partnerindex.h"

#include "vesk/Veskpinyin.h"

#include <QtConcurrent/QtConcurrentRun>

TPartnerIndex::~TPartnerIndex()
{
    waitForPinyin();
}

void TPartnerIndex::SetPartners(const QList<TPartnerName>& partners)
{
    waitForPinyin();
    m_partners = partners;
    m_initials.clear();
    m_spelled.clear();
    m_pinyin = QtConcurrent::run([partners] {
        Pinyin found;
        found.initials.reserve(size_t(partners.size()));
        found.spelled.reserve(size_t(partners.size()));
        for (const TPartnerName& partner : partners) {
            vesk::TPinyin pinyin = vesk::PinyinOf(partner.name);
            found.initials.push_back(std::move(pinyin.initials));
            found.spelled.push_back(std::move(pinyin.spelled));
        }
        return found;
    });
}

void TPartnerIndex::waitForPinyin()
{
    if (!m_pinyin.isValid())
        return;
    Pinyin found = m_pinyin.takeResult();
    m_pinyin = QFuture<Pinyin>();
    m_initials = std::move(found.initials);
    m_spelled = std::move(found.spelled);
}

void TPartnerIndex::Add(const TPartnerName& partner)
{
    waitForPinyin();
    const vesk::TPinyin pinyin = vesk::PinyinOf(partner.name);
    m_partners.append(partner);
    m_initials.push_back(pinyin.initials);
    m_spelled.push_back(pinyin.spelled);
}

QList<int> TPartnerIndex::Find(const QString& text, int limit)
{
    const QString wanted = text.trimmed().toLower();
    QList<int> first, then;
    if (wanted.isEmpty())
        return first;
    waitForPinyin();
    bool latin = true;
    for (const QChar c : wanted)
        latin = latin && ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'));
    for (int row = 0; row < m_partners.size() && first.size() < limit; ++row) {
        const QString& name = m_partners[row].name;
        const size_t at = size_t(row);
        if (name.startsWith(wanted, Qt::CaseInsensitive) ||
            (latin && (m_initials[at].startsWith(wanted) || m_spelled[at].startsWith(wanted))))
            first << row;
        else if (then.size() < limit &&
                 (name.contains(wanted, Qt::CaseInsensitive) ||
                  (latin && (m_initials[at].contains(wanted) || m_spelled[at].contains(wanted)))))
            then << row;
    }
    first << then.mid(0, limit - first.size());
    return first;
}

QList<int> TPartnerIndex::Named(const QString& name) const
{
    QList<int> rows;
    const QString wanted = name.trimmed();
    for (int row = 0; row < m_partners.size(); ++row)
        if (m_partners[row].name == wanted)
            rows << row;
    return rows;
}

TPartnerChoices::TPartnerChoices(QObject* parent) : QAbstractListModel(parent) {}

QString TPartnerChoices::NewPartnerText(const QString& name)
{
    return QStringLiteral("新增往来单位 “%1”").arg(name);
}

void TPartnerChoices::Search(const QString& text)
{
    beginResetModel();
    m_found = m_index.Find(text);
    const QString typed = text.trimmed();
    m_newName = !typed.isEmpty() && m_index.Named(typed).isEmpty() ? typed : QString();
    endResetModel();
}

const TPartnerName* TPartnerChoices::PartnerAt(int row) const
{
    if (row < 0 || row >= m_found.size())
        return nullptr;
    return &m_index.Partners()[m_found[row]];
}

QString TPartnerChoices::NewNameAt(int row) const
{
    return row == m_found.size() ? m_newName : QString();
}

int TPartnerChoices::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return int(m_found.size()) + (m_newName.isEmpty() ? 0 : 1);
}

QVariant TPartnerChoices::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::AccessibleTextRole) {
        if (const TPartnerName* partner = PartnerAt(index.row()))
            return partner->name;
        return NewPartnerText(m_newName);
    }
    return {};
}
