/*
 * Builds a fresh label document from a data type and a default page layout, and lists the data
 * fields that a label offers. The label-wide settings are written as "key=value" attributes on the
 * "Lab" holder, so the holder is added before any attribute is set on it. labelDataFields later
 * reads "Fld1", "Fld2" and so on back from that holder for Custom CSV and PXOut, while Orvalis and
 * Marlovex get a fixed list.
 */
#include "labeldoc/NewLabel.h"

#include "base/Numbers.h"
#include "labeldoc/LabelSettings.h"

namespace varnook {

// The numbers fill the sheet exactly: 0.15625 + 4 + 0.1875 + 4 + 0.15625 = 8.5 inches across, and
// 0.5 + 10 x 1 + 0.5 = 11 inches down.
PageLayoutDefault fallbackPageLayout() {
    PageLayoutDefault page;
    page.name = QStringLiteral("4 x 1 Letter");
    page.labWidth = QStringLiteral("4");
    page.labHeight = QStringLiteral("1");
    page.top = QStringLiteral("0.5");
    page.left = QStringLiteral("0.15625");
    page.vSpace = QStringLiteral("0.1875");
    page.hSpace = QStringLiteral("0");
    page.height = QStringLiteral("11");
    page.width = QStringLiteral("8.5");
    page.labPerPage = QStringLiteral("20");
    page.shape1Top = QStringLiteral("0");
    page.shape1Left = QStringLiteral("0");
    // These two are the size of one label in twips (1440 to the inch), unlike height and width
    // above, which are the sheet in inches.
    page.pageHeight = QStringLiteral("1440");
    page.pageWidth = QStringLiteral("5760");
    return page;
}

LabelDocument newLabelDocument(const QString& dataType, const PageLayoutDefault& defaultPage) {
    // Both sizes must round to more than 0. Otherwise the whole layout is replaced, not just the
    // size, so that its values still belong together.
    const bool usable = roundHalfEven(leadingNumber(defaultPage.pageWidth)) > 0 &&
                        roundHalfEven(leadingNumber(defaultPage.pageHeight)) > 0;
    const PageLayoutDefault page = usable ? defaultPage : fallbackPageLayout();
    LabelDocument doc;
    doc.setPageSize(roundHalfEven(leadingNumber(page.pageWidth)),
                    roundHalfEven(leadingNumber(page.pageHeight)));
    const QString lab = QLatin1String(LabelDocument::kLabName);
    LabelObject holder;
    holder.name = lab;
    holder.kind = kKindAttributes;
    holder.x = holder.y = -1000;
    holder.attributes = QStringLiteral("DataSet=") + dataType;
    doc.addObject(holder);
    doc.setObjectAttrib(lab, QStringLiteral("GridHorz=20;GridVert=20"));
    const std::pair<const char*, const QString*> layout[] = {
        {"PLoName", &page.name},           {"PLoLabWidth", &page.labWidth},
        {"PLoLabHeight", &page.labHeight}, {"PLoTop", &page.top},
        {"PLoLeft", &page.left},           {"PLoVSpace", &page.vSpace},
        {"PLoHSpace", &page.hSpace},       {"PLoHeight", &page.height},
        {"PLoWidth", &page.width},         {"LabPerPage", &page.labPerPage},
        {"Shape1Top", &page.shape1Top},    {"Shape1Left", &page.shape1Left},
    };
    for (const auto& [key, value] : layout) {
        // One item at a time: a ";" in a settings value must not spill into other keys.
        QString v = *value;
        v.remove(QLatin1Char(';'));
        doc.setObjectAttrib(lab, QLatin1String(key) + QLatin1Char('=') + v);
    }
    const int code = dataTypeCode(dataType);
    if (code == 2 || code == 3) {
        // "KFd" items map a key field to a data field number: "KFd1=3" points key field 1 at
        // "Fld3", the program name.
        doc.setObjectAttrib(
            lab, QStringLiteral("KFd1=3;KFd2=5;KFd3=6;KFd4=7;KFd6=1;Fld1=Norm/Mir;Fld2=Count;"
                                "Fld3=Program Name;Fld4=Comment;Fld5=Length;Fld6=Width;"
                                "Fld7=Thick;Fld8=Date;Fld9=I/M"));
    }
    // Comes last, so that none of the steps above can leave the new label marked as changed.
    doc.setChanged(false);
    return doc;
}

QList<DataField> labelDataFields(const LabelDocument& doc, const QString& dataType) {
    const int code = dataTypeCode(dataType);
    if (code == 2 || code == 3) {
        // The numbers must match the "Fld" items written by newLabelDocument; only the list order
        // differs.
        return {{QStringLiteral("Program Name"), 3}, {QStringLiteral("Comment"), 4},
                {QStringLiteral("I/M"), 9},          {QStringLiteral("Length"), 5},
                {QStringLiteral("Width"), 6},        {QStringLiteral("Thickness"), 7},
                {QStringLiteral("Count"), 2},        {QStringLiteral("Norm/Mir"), 1}};
    }
    QList<DataField> fields;
    if (code != 4 && code != 5) return fields;
    const QString lab = QLatin1String(LabelDocument::kLabName);
    for (int n = 1;; ++n) {
        const QString name = doc.attribString(lab, QStringLiteral("Fld") + QString::number(n));
        if (name.isEmpty()) break;
        // A skipped field still uses up its number: "A", "`", "B" gives A as 1 and B as 3.
        if (name != QLatin1String("`")) fields.append({name, n});
    }
    return fields;
}

}  // namespace varnook
