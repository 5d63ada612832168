#pragma once

#include <QFrame>
#include <QVBoxLayout>
#include <QWidget>

class AppBar;
class QScrollArea;

// A page with a title bar over a scrolling body that centres a card of at most maxWidth.
struct FormPage
{
    AppBar *appBar;
    QScrollArea *scroll;
    QFrame *card;
    QVBoxLayout *cardLayout;
};

FormPage buildFormPage(QWidget *page, const QString &title, int maxWidth = 440);
