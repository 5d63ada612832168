/*
 * Creates labels that show text literally and fills them; setPlainText also updates the accessible
 * name, which a bare setText would leave at its old value.
 */
#include "screens/feedback/feedback_labels.h"

#include <QLabel>

namespace FeedbackLabels {

QLabel *plainLabel(QWidget *parent, const QString &objectName, int pixelSize, bool bold)
{
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    QFont f = label->font();
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    label->setFont(f);
    return label;
}

void setPlainText(QLabel *label, const QString &text)
{
    label->setText(text);
    label->setAccessibleName(text);
}

} // namespace FeedbackLabels
