#include "screens/qr/gpay_source_sheet.h"

#include "ui/icons.h"

#include <QFrame>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

GpaySourceSheet::GpaySourceSheet(QWidget *screen, bool cameraAvailable)
    : QWidget(screen)
    , m_panel(new QFrame(this))
{
    setObjectName(QStringLiteral("gpaySourceSheet"));
    setAccessibleName(tr("Close sheet"));
    setFocusPolicy(Qt::StrongFocus);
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
    auto addEntry = [&](const QString &text, const QString &icon, const QString &name, Source source) {
        auto *entry = new QPushButton(Icons::icon(icon, iconColour), text, m_panel);
        entry->setObjectName(name);
        entry->setAccessibleName(text);
        entry->setIconSize(QSize(24, 24));
        entry->setCursor(Qt::PointingHandCursor);
        connect(entry, &QPushButton::clicked, this, [this, source] { finish(source); });
        layout->addWidget(entry);
    };
    addEntry(
        tr("Pick from Gallery"), QStringLiteral("photo_library"), QStringLiteral("galleryButton"), Source::Gallery);
    if (cameraAvailable)
        addEntry(tr("Take a Photo"), QStringLiteral("photo_camera"), QStringLiteral("cameraButton"), Source::Camera);
}

void GpaySourceSheet::open()
{
    setGeometry(parentWidget()->rect());
    show();
    raise();
    setFocus();
}

void GpaySourceSheet::finish(std::optional<Source> source)
{
    if (m_done)
        return;
    m_done = true;
    hide();
    if (source)
        Q_EMIT chosen(*source);
    else
        Q_EMIT dismissed();
    deleteLater();
}

void GpaySourceSheet::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 138));
}

void GpaySourceSheet::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (!m_panel->geometry().contains(event->position().toPoint()))
        finish(std::nullopt);
}

void GpaySourceSheet::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        finish(std::nullopt);
        return;
    }
    QWidget::keyPressEvent(event);
}

void GpaySourceSheet::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int w = std::min(width(), 640);
    const int h = m_panel->sizeHint().height();
    m_panel->setGeometry((width() - w) / 2, height() - h, w, h);
}
