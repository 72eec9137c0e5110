#include "label/datasource.h"

namespace label {

QString RelatedRow::value(const QString &name, bool *found) const
{
    for (int i = 0; i < names.size(); ++i) {
        if (names.at(i).compare(name, Qt::CaseInsensitive) == 0) {
            if (found)
                *found = true;
            return values.value(i);
        }
    }
    if (found)
        *found = false;
    return {};
}

QVariant Record::value(const QString &name) const
{
    const int p = position(name);
    return p > 0 ? m_values.at(p - 1) : QVariant();
}

int Record::position(const QString &name) const
{
    for (int i = 0; i < m_names.size(); ++i)
        if (m_names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i + 1;
    return 0;
}

const RelatedRow *Record::related(int slot) const
{
    if (slot < 0 || slot >= m_related.size() || !m_related.at(slot).resolved)
        return nullptr;
    return &m_related.at(slot);
}

void Record::clear()
{
    m_names.clear();
    m_values.clear();
    m_picture = {};
    m_related.clear();
    m_loanFine = {};
}

void Record::addField(const QString &name, const QVariant &value)
{
    m_names << name;
    m_values << value;
}

void Record::setRelated(int slot, RelatedRow row)
{
    if (slot < 0)
        return;
    if (m_related.size() <= slot)
        m_related.resize(slot + 1);
    m_related[slot] = std::move(row);
}

} // namespace label
