/*
 * Offers the image sources in a panel at the bottom edge of a modal layer. A click on an entry
 * stores the choice and closes the layer; the closed signal then leads to report(), which emits
 * either chosen or dismissed. Both outcomes thus leave through the same path, after the sheet has
 * begun to close.
 */
#include "screens/qr/gpay_source_sheet.h"

#include "ui/icons.h"

#include <QEvent>
#include <QFrame>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

GpaySourceSheet::GpaySourceSheet(QWidget *screen, bool cameraAvailable)
    : ModalLayer(screen, QStringLiteral("gpaySourceSheet"), OutsideClick::Close)
    , m_panel(new QFrame(this))
{
    setAccessibleName(tr("Close sheet"));
    // No visible title: the sheet is named after the action that opens it.
    setPanel(m_panel, tr("Upload GPay QR"));
    m_panel->setObjectName(QStringLiteral("gpaySourcePanel"));
    m_panel->setStyleSheet(QStringLiteral("QFrame#gpaySourcePanel { background: palette(base);"
                                          " border-top-left-radius: 16px; border-top-right-radius: 16px; }"
                                          "QPushButton { text-align: left; padding: 12px 16px; border: none;"
                                          " background: transparent; font-size: 15px; }"
                                          "QPushButton:hover { background: palette(midlight); }"));
    auto *layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(8, 12, 8, 16);
    layout->setSpacing(0);

    const QColor iconColour = palette().color(QPalette::Text);
    // Captures by reference are fine for this helper, which runs only inside the constructor. The
    // click handler outlives it and therefore copies source.
    auto addEntry = [&](const QString &text, const QString &icon, const QString &name, Source source) {
        auto *entry = new QPushButton(Icons::icon(icon, iconColour), text, m_panel);
        entry->setObjectName(name);
        // Kept on the button so that changeEvent() can draw the same icon again in another colour.
        entry->setProperty("iconName", icon);
        entry->setAccessibleName(text);
        entry->setIconSize(QSize(24, 24));
        entry->setCursor(Qt::PointingHandCursor);
        connect(entry, &QPushButton::clicked, this, [this, source] { choose(source); });
        layout->addWidget(entry);
    };
    addEntry(
        tr("Pick from Gallery"), QStringLiteral("photo_library"), QStringLiteral("galleryButton"), Source::Gallery);
    if (cameraAvailable)
        addEntry(tr("Take a Photo"), QStringLiteral("photo_camera"), QStringLiteral("cameraButton"), Source::Camera);
    connect(this, &ModalLayer::closed, this, &GpaySourceSheet::report);
}

void GpaySourceSheet::choose(Source source)
{
    // A further click while the sheet is already closed must not alter the choice.
    if (isClosed())
        return;
    // Set before closing, because report() reads it when the closed signal arrives; the other
    // order could report a dismissal.
    m_choice = source;
    closeDialog();
}

// Once, as the sheet closes: the choice, or none when it was dismissed.
void GpaySourceSheet::report()
{
    if (m_choice)
        Q_EMIT chosen(*m_choice);
    else
        Q_EMIT dismissed();
}

void GpaySourceSheet::placePanel()
{
    // At most 640 wide, centred and flush with the bottom. In a layer of 1000 by 800 with a hint
    // height of 150, the panel sits at x 180, y 650; in one 400 wide it fills the width.
    const int w = std::min(width(), 640);
    const int h = m_panel->sizeHint().height();
    m_panel->setGeometry((width() - w) / 2, height() - h, w, h);
}

void GpaySourceSheet::changeEvent(QEvent *event)
{
    ModalLayer::changeEvent(event);
    // The icons are tinted with the text colour: a theme switch while the sheet is open re-tints them.
    if (event->type() != QEvent::PaletteChange)
        return;
    const QColor iconColour = palette().color(QPalette::Text);
    // The panel's style sheet refers to palette roles, but the icons were rendered in a fixed
    // colour and have to be made again.
    for (QPushButton *entry : m_panel->findChildren<QPushButton *>())
        entry->setIcon(Icons::icon(entry->property("iconName").toString(), iconColour));
}
