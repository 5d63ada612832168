/*
 * Builds the frame of a form page from the outside in, title bar, scroll area, body and card, and
 * returns the parts the caller goes on to fill. The page must not have a layout yet, since one is
 * installed here.
 */
#include "ui/page_layout.h"

#include "ui/app_bar.h"

#include <QHBoxLayout>
#include <QScrollArea>

FormPage buildFormPage(QWidget *page, const QString &title, int maxWidth)
{
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *appBar = new AppBar(title, page);
    outer->addWidget(appBar);

    auto *scroll = new QScrollArea(page);
    scroll->setObjectName(QStringLiteral("pageScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll, 1);

    auto *body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("pageBody"));
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(16, 24, 16, 72);
    auto *card = new QFrame(body);
    card->setObjectName(QStringLiteral("formCard"));
    card->setMaximumWidth(maxWidth);
    // A border rather than a blurred shadow effect: the card is on the first frame of the console.
    card->setStyleSheet(
        QStringLiteral("QFrame#formCard { background: palette(base); border-radius: 12px;"
                       " border: 1px solid palette(midlight); border-bottom: 2px solid palette(mid); }"));
    // The stretches of 1, 100 and 1 give the card nearly all the width until it reaches maxWidth;
    // what is left is then split evenly. At 440 in a row of 968, about 264 stays free on each
    // side.
    row->addStretch(1);
    row->addWidget(card, 100, Qt::AlignTop);
    row->addStretch(1);
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(28, 28, 28, 28);
    cardLayout->setSpacing(14);
    // The body gets its layout before it is handed to the scroll area, as QScrollArea requires for
    // the content to show.
    scroll->setWidget(body);
    return {appBar, scroll, card, cardLayout};
}
