/*
 * Builds a box with the program mark, the product name and the program, kernel and Qt versions,
 * and centres it whenever it is shown. The constructor makes the widgets once. After that,
 * setOkVisible() turns the same object from a splash into a dialog and back, and the layout fits
 * the window to what is visible. showEvent() then works out the place from the final size.
 */
#include "shell/ui/AboutDialog.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSysInfo>
#include <QVBoxLayout>
#include <QVersionNumber>

namespace varnook {

namespace {

/// "Name major.minor" with the minor number written with two digits (Linux 6.01).
QString versionLabel(const QString& name, const QVersionNumber& v) {
    // Width 2 pads but does not cut: minor 1 gives 01, minor 14 stays 14. A version that could not
    // be parsed counts as 0.00.
    return QStringLiteral("%1 %2.%3")
        .arg(name)
        .arg(v.majorVersion())
        .arg(v.minorVersion(), 2, 10, QLatin1Char('0'));
}

/// The program's mark: a label with a barcode, drawn so no picture file is needed.
class MarkWidget : public QWidget {
public:
    MarkWidget() { setFixedSize(96, 96); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(30, 70, 150));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(rect().adjusted(4, 4, -4, -4), 14, 14);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRect(18, 26, 60, 44), 4, 4);
        p.setBrush(QColor(30, 30, 30));
        // Even entries are dark bars, odd ones gaps, with one more pixel after each: the first bar
        // is at 24, the next dark one at 29, and x ends at 56.
        const int bars[] = {2, 1, 3, 1, 1, 2, 1, 3, 2, 1, 1, 2};
        int x = 24;
        for (int i = 0; i < 12 && x < 72; ++i) {
            if (i % 2 == 0) p.drawRect(x, 32, bars[i], 24);
            x += bars[i] + 1;
        }
        p.setBrush(QColor(200, 60, 40));
        p.drawEllipse(QPoint(70, 62), 4, 4);
    }
};

}  // namespace

QString AboutDialog::versionText() {
    return QStringLiteral("Version ") + QStringLiteral(VARNOOK_VERSION);
}

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Abt"));
    setWindowTitle(QStringLiteral("About Tallimo"));

    auto* product = new QLabel(QStringLiteral("Tallimo"));
    QFont big = product->font();
    big.setPointSizeF(big.pointSizeF() * 2.2);
    big.setBold(true);
    product->setFont(big);
    auto* tagline = new QLabel(tr("Part labels for panel and cabinet shops"));
    auto* version = new QLabel(versionText());
    version->setObjectName(QStringLiteral("VersionLabel"));

    QString kernel = QSysInfo::kernelType();
    // The test is needed because an empty string has no first character to change; linux becomes
    // Linux.
    if (!kernel.isEmpty()) kernel[0] = kernel[0].toUpper();
    // fromString() reads the leading numbers, so a kernel version 6.1.0-18 is shown as 6.01.
    auto* system =
        new QLabel(versionLabel(kernel, QVersionNumber::fromString(QSysInfo::kernelVersion())));
    system->setObjectName(QStringLiteral("WinVerLabel"));
    auto* toolkit = new QLabel(QStringLiteral("Qt ") + QString::fromLatin1(qVersion()));
    toolkit->setObjectName(QStringLiteral("DosVerLabel"));
    for (QLabel* l : {system, toolkit}) l->setStyleSheet(QStringLiteral("color: #555;"));

    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    ok_ = new QPushButton(tr("OK"));
    ok_->setObjectName(QStringLiteral("BtnOK"));
    ok_->setDefault(true);
    // Hiding also ends the loop of exec(), while the object stays and can be shown again.
    connect(ok_, &QPushButton::clicked, this, &QDialog::hide);

    auto* texts = new QVBoxLayout;
    texts->addWidget(product);
    texts->addWidget(tagline);
    texts->addWidget(version);
    texts->addSpacing(8);
    texts->addWidget(line);
    texts->addWidget(system);
    texts->addWidget(toolkit);

    auto* top = new QHBoxLayout;
    top->addWidget(new MarkWidget, 0, Qt::AlignTop);
    top->addSpacing(12);
    top->addLayout(texts, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    // Holds the window at the layout's size hint, so it shrinks or grows when the OK button is
    // hidden or shown.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void AboutDialog::setOkVisible(bool visible) {
    ok_->setVisible(visible);
}

void AboutDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centred on the screen; a negative place becomes 0.
    if (const QScreen* s = screen()) {
        const QRect area = s->availableGeometry();
        // A 400 pixel wide dialog on a 1920 pixel area goes to 760 from its left edge; one wider
        // than the area starts at that edge.
        move(std::max(area.x(), area.x() + (area.width() - width()) / 2),
             std::max(area.y(), area.y() + (area.height() - height()) / 2));
    }
}

}  // namespace varnook
