#include "printing/CutTexts.h"

#include <cmath>

#include "base/TwipsFont.h"
#include "labeldoc/ObjectStyle.h"
#include "printing/CompiledLabel.h"
#include "printing/LabelObjects.h"

namespace varnook {

namespace {

constexpr qsizetype kShownCharacters = 40;  // a tip names a long value by its beginning

QString shown(const QString& text) {
    return text.size() > kShownCharacters ? text.left(kShownCharacters) + QChar(0x2026) : text;
}

/// The tip of a data field some of whose values printing cuts, or "" when all fit.
QString fieldTip(const LabelDocument& label, const CompiledObject& field,
                 const FieldValues& values) {
    if (!values || !field.fitMetrics) return {};
    const QStringList texts = values(field.field);
    int total = 0, cut = 0;
    QString widest;
    double widestAdvance = -1;
    for (const QString& value : texts) {
        const QString text = value.trimmed();  // printing trims each field
        if (text.isEmpty()) continue;
        ++total;
        if (fitFieldText(text, *field.fitMetrics, field.object.width).size() == text.size())
            continue;
        ++cut;
        const double advance = field.fitMetrics->horizontalAdvance(text);
        if (advance > widestAdvance) {
            widestAdvance = advance;
            widest = text;
        }
    }
    if (cut == 0) return {};
    QString name = label.attribString(field.object.name, QStringLiteral("Text"));
    if (name.isEmpty()) name = field.object.data;
    // Printing keeps a text while it is narrower than the box less the margin.
    const QString needs = neededInches(widestAdvance + kFieldPrintMargin + 1);
    if (cut == 1)
        return QStringLiteral("%1: 1 of %2 values does not fit: %3 needs %4")
            .arg(name)
            .arg(total)
            .arg(shown(widest), needs);
    return QStringLiteral("%1: %2 of %3 values do not fit; longest %4 needs %5")
        .arg(name)
        .arg(cut)
        .arg(total)
        .arg(shown(widest), needs);
}

/// The tip of a fixed text shown shorter than its text, or "".
QString textTip(const LabelDocument& label, const LabelObject& o, const TextMeasure& measure) {
    const QString text = label.attribString(o.name, QStringLiteral("Text"));
    if (text.isEmpty() || o.data.size() >= text.size()) return {};
    TextStyle style = textStyleOf(o.attributes);
    style.italic = style.underline = false;  // fitted by face, size and weight
    return QStringLiteral("Text cut to \"%1\": \"%2\" needs %3")
        .arg(shown(o.data), shown(text), neededInches(measure(text, style).width()));
}

}  // namespace

QString neededInches(double twips) {
    const double hundredths = std::ceil(twips / (kTwipsPerInch / 100.0) - 1e-9);
    return QString::number(hundredths / 100.0, 'f', 2) + QStringLiteral(" in");
}

std::vector<CutText> cutTexts(const LabelDocument& label, const FieldValues& values,
                              const TextMeasure& measure) {
    std::vector<CutText> cuts;
    for (const LabelObject& o : label.objects()) {
        const ObjectCode code = objectCodeOf(o.name);
        if (o.y < -99) continue;  // off the label: group members, shown through their group
        if (code == ObjectCode::Text) {
            if (QString tip = textTip(label, o, measure); !tip.isEmpty())
                cuts.push_back({o.name, tip});
        } else if (code == ObjectCode::DataField || code == ObjectCode::Group) {
            if (!values) continue;  // no list: nothing is known to be cut
            const CompiledObject compiled = compileObject(label, o, QString());
            QStringList tips;
            if (code == ObjectCode::DataField) tips.append(fieldTip(label, compiled, values));
            for (const CompiledObject& member : compiled.members)
                if (member.code == ObjectCode::DataField)
                    tips.append(fieldTip(label, member, values));
            tips.removeAll(QString());
            if (!tips.isEmpty()) cuts.push_back({o.name, tips.join(QLatin1Char('\n'))});
        }
    }
    return cuts;
}

}  // namespace varnook
