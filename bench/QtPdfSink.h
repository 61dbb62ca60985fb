#pragma once

// The PDF output as it was before our own writer: every page replayed through renderPage onto
// Qt's QPdfWriter. Kept in the benchmarks only, to compare both on the same machine and load.
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "base/TwipsFont.h"
#include "surface/PageSink.h"
#include "surface/RenderPage.h"

namespace varnook {

class QtPdfSink : public PageSink {
public:
    explicit QtPdfSink(const QString& path) : writer_(path) {}
    bool begin(QSizeF paperTwips) override {
        writer_.setCreator(QStringLiteral("Tallimo"));
        writer_.setResolution(static_cast<int>(kTwipsPerInch));
        writer_.setPageSize(
            QPageSize(paperTwips / 20.0, QPageSize::Point, QString(), QPageSize::ExactMatch));
        writer_.setPageMargins(QMarginsF(0, 0, 0, 0));
        return painter_.begin(&writer_) || fail(QStringLiteral("cannot write"));
    }
    bool addPage(const Page& page) override {
        if (pages_ > 0) writer_.newPage();
        renderPage(page, painter_);
        ++pages_;
        return true;
    }
    bool finish() override { return painter_.end() || fail(QStringLiteral("cannot write")); }
    void cancel() override {
        if (painter_.isActive()) painter_.end();
    }

private:
    QPdfWriter writer_;
    QPainter painter_;
};

}  // namespace varnook
