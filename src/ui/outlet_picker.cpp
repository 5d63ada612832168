/*
 * Keeps the outlets in a list parallel to the box's items, so that a choice is turned back into an
 * id by its position and two outlets of the same name stay distinct.
 */
#include "ui/outlet_picker.h"

#include "ui/busy_indicator.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>

OutletPicker::OutletPicker(const QString &caption, QWidget *parent)
    : QWidget(parent)
    , m_box(new QComboBox(this))
{
    setObjectName(QStringLiteral("outletPicker"));
    auto *label = new QLabel(caption, this);
    label->setProperty("role", QStringLiteral("fieldLabel"));
    m_box->setObjectName(QStringLiteral("outletComboBox"));
    m_box->setAccessibleName(caption);
    m_box->setPlaceholderText(caption);
    m_box->setMinimumHeight(38);
    label->setBuddy(m_box);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The caption stands as far from its box as the form's rows stand apart.
    if (auto *form = parent ? qobject_cast<QBoxLayout *>(parent->layout()) : nullptr)
        layout->setSpacing(form->spacing());
    m_busy = BusyIndicator::besideCaption(label, layout, tr("Loading outlets"));
    m_busy->setObjectName(QStringLiteral("outletsBusyIndicator"));
    layout->addWidget(m_box);
}

void OutletPicker::setOutlets(QList<OutreachRules::OutletChoice> outlets)
{
    // The list is replaced before the box is refilled, so a slot that calls selectedId() while the
    // items change already reads the new outlets.
    m_outlets = std::move(outlets);
    m_box->clear();
    for (const auto &outlet : m_outlets)
        m_box->addItem(outlet.name);
    // Filling an empty box can make its first item current; this puts it back to no choice, so the
    // placeholder shows.
    m_box->setCurrentIndex(-1);
}

std::optional<qint64> OutletPicker::selectedId() const
{
    // Index 2 gives the id of m_outlets[2]; with nothing chosen the index is -1 and there is no
    // id.
    const int index = m_box->currentIndex();
    if (index < 0 || index >= m_outlets.size())
        return std::nullopt;
    return m_outlets[index].id;
}
