/*
 * Starts from the label's own font and changes just size and weight, so the family stays
 * inherited.
 */
#include "screens/analytics/bold_label.h"

QLabel *boldLabel(const QString &text, int pointSize, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPointSize(pointSize);
    font.setBold(true);
    label->setFont(font);
    return label;
}
