#pragma once

#include <QLabel>

// A plain-text label in bold at the given point size: headings and figures of the analytics pages.
QLabel *boldLabel(const QString &text, int pointSize, QWidget *parent);
