#pragma once

#include "core/outreach_rules.h"

#include <QWidget>

#include <optional>

class BusyIndicator;
class QComboBox;

// The outlet drop-down of the staff forms: a caption over a box that offers outlets by name,
// none chosen until the user picks one.
class OutletPicker : public QWidget
{
    Q_OBJECT
public:
    // The caption is also the box's accessible name and placeholder.
    explicit OutletPicker(const QString &caption, QWidget *parent = nullptr);

    // Offers these outlets in their order and clears the choice.
    void setOutlets(QList<OutreachRules::OutletChoice> outlets);

    const QList<OutreachRules::OutletChoice> &outlets() const { return m_outlets; }
    std::optional<qint64> selectedId() const;
    QComboBox *comboBox() const { return m_box; }
    // Beside the caption, shown while the outlets load (see BusyIndicator::Showing).
    BusyIndicator *busyIndicator() const { return m_busy; }

private:
    QList<OutreachRules::OutletChoice> m_outlets;
    QComboBox *m_box;
    BusyIndicator *m_busy;
};
