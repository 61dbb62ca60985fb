#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "surface/OutputFile.h"
#include "surface/PageDocument.h"
#include "surface/PageSink.h"

namespace varnook {

/// A twip value as the operations text writes it: rounded to 2 decimals, trailing zeros and a
/// trailing point dropped ("12.5", "-3", "0").
QString opsNumber(double value);

/// A text in double quotes with \" and \\ escaped (and line ends as \n and \r, so that every
/// operation stays on one line).
QString opsQuoted(const QString& text);

/// The operations of one page as text, one a line, opened by "page N":
///     text X Y left|right|center "FAMILY" SIZE regular|bold|italic|bolditalic "TEXT"
///     line X1 Y1 X2 Y2 PENWIDTH
///     rect X1 Y1 X2 Y2 solid|hollow PENWIDTH
///     ellipse X1 Y1 X2 Y2 solid|hollow PENWIDTH
///     polyline PENWIDTH X Y X Y ...
///     path X1 Y1 X2 Y2          (the bounding box of a filled path)
///     picture X1 Y1 X2 Y2
QString pageOpsText(const Page& page, int pageNumber);

/// Writes a job's pages as operations text to a file, replaced only when complete.
class OpsPageWriter : public PageSink {
public:
    explicit OpsPageWriter(QString path);
    ~OpsPageWriter() override;
    bool begin(QSizeF paperTwips) override;
    bool addPage(const Page& page) override;
    bool finish() override;
    void cancel() override;

private:
    OutputFile file_;
    bool open_ = false;
};

/// Hands every page to several sinks in turn: operations text beside a PDF, PNG pages or a
/// printer. The first failure stops all of them.
class PageSinks : public PageSink {
public:
    void add(std::unique_ptr<PageSink> sink) { sinks_.push_back(std::move(sink)); }
    bool begin(QSizeF paperTwips) override;
    bool addPage(const Page& page) override;
    bool finish() override;
    void cancel() override;

private:
    bool check(bool ok, const PageSink& sink);
    std::vector<std::unique_ptr<PageSink>> sinks_;
};

}  // namespace varnook
