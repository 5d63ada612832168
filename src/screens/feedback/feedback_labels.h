#pragma once

#include <QString>

class QLabel;
class QWidget;

// Label plumbing shared by the feedback screen's parts.
namespace FeedbackLabels {

// A label that shows backend texts as they are, never interpreted as markup.
QLabel *plainLabel(QWidget *parent, const QString &objectName, int pixelSize, bool bold = false);

// Sets the text and the accessible name together.
void setPlainText(QLabel *label, const QString &text);

} // namespace FeedbackLabels
