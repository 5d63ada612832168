#pragma once

#include "core/json.h"
#include "screens/qr/gpay_source_sheet.h"
#include "screens/qr/qr_code_view.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>
#include <vector>

class BusyIndicator;
class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QrCard;
class TextField;

// The QR code for one table of one outlet on a card for the guests, saved as a PNG or shared,
// and the outlet's payment QR image or UPI link. Talks to the backend itself with the token from
// the credential store.
class QRGeneratorScreen : public QWidget
{
    Q_OBJECT
public:
    // Longest picked image that is uploaded.
    static constexpr qint64 maxImageBytes = 20 * 1024 * 1024;

    explicit QRGeneratorScreen(QWidget *parent = nullptr);

    const std::optional<QString> &payload() const { return m_payload; }
    const std::vector<Json> &outlets() const { return m_outlets; }
    std::optional<qint64> selectedOutletId() const { return m_selectedOutletId; }
    QString restaurantName() const { return m_restaurantName; }
    QString restaurantSlug() const { return m_restaurantSlug; }
    bool isUploading() const { return m_uploads > 0; }
    QrCard *card() const { return m_card; }

    // Bound of each of the screen's backend requests (the backend's bound by default).
    void setRequestTimeout(std::chrono::milliseconds timeout) { m_requestTimeout = timeout; }

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void _start();
    QCoro::Task<> _fetchRestaurantData();
    QCoro::Task<> _fetchOutlets();
    void _generateQR();
    void _buildQRCard();
    void _revealCard();
    // The shown card rendered for export; absent when there is none.
    QCoro::Task<std::optional<QImage>> _captureQRImage();
    // The PNG is encoded and written on a worker thread: a card is millions of pixels.
    QCoro::Task<> _downloadSingleQR();
    QCoro::Task<> _shareSingleQR();
    void _openSheetDialog();
    void _addGpayQr();
    void _pickImage(GpaySourceSheet::Source source);
    void _readPickedImage(const QString &path);
    QCoro::Task<> _uploadGpayQrToDb(QByteArray imageBytes);
    QCoro::Task<bool> _saveManualUpi();

    void _applyOutlets(std::vector<Json> outlets);
    void _onOutletActivated(int index);
    void _refresh();
    void _paintIcons();
    void _say(const QString &text);
    bool _configured() const { return m_backendUrl && m_frontendUrl; }

    // State
    QString m_tableText;
    std::optional<QString> m_backendUrl;
    std::optional<QString> m_frontendUrl;
    std::optional<QString> m_payload;
    QString m_restaurantName;
    QString m_restaurantSlug;
    int m_uploads = 0;
    std::vector<Json> m_outlets;
    std::optional<qint64> m_selectedOutletId;
    bool m_started = false;
    std::chrono::milliseconds m_requestTimeout;

    // Views
    QScrollArea *m_scroll;
    QComboBox *m_outletCombo;
    BusyIndicator *m_outletsBusy;
    QLabel *m_outletError;
    TextField *m_tableField;
    QPushButton *m_uploadButton;
    BusyIndicator *m_uploadBusy;
    TextField *m_upiField;
    QPushButton *m_saveUpiButton;
    QPushButton *m_generateButton;
    QPushButton *m_printSheetButton;
    QWidget *m_cardArea;
    QrCard *m_card;
    QPushButton *m_downloadButton;
    QPushButton *m_shareButton;
};
