/*
 * Turns the choices for a label barcode into stored attribute texts and reads them back from an
 * existing object. effectiveChoice first normalises the choice, then barcodeSpecs writes one
 * specification per barcode; adding and changing objects both go through that pair. Tpe holds five
 * characters: the item digit, 1 for linear or 0 for 2D, the name mode, and two symbology digits,
 * so 11108 is the program barcode of a linear set in Code 39. choiceFromObject decodes the same
 * positions, so the layout has to change in both places at once.
 */
#include "labeldoc/BarcodeSpec.h"

#include <algorithm>

#include "base/Numbers.h"
#include "labeldoc/ObjectTools.h"

namespace varnook {

namespace {

// Zero-padded so that the fields after it keep their position: 8 becomes "08". Two is a minimum
// width, so callers must stay below 100, which effectiveChoice ensures for the limit and the
// symbology.
QString twoDigits(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// List shares the final return with its digit 0; choiceFromObject likewise reads every digit other
// than 1 and 2 as List.
QChar nameModeDigit(BarcodeNameMode mode) {
    switch (mode) {
        case BarcodeNameMode::Program:
            return QLatin1Char('1');
        case BarcodeNameMode::Horizontal:
            return QLatin1Char('2');
        case BarcodeNameMode::List:
            break;
    }
    return QLatin1Char('0');
}

// Matches the prefix, case-sensitively, so both a bare code and a numbered object name such as
// "BAR12" qualify.
bool isLinearCode(const QString& name) {
    return name.startsWith(QLatin1String("BAR")) || name.startsWith(QLatin1String("BA6"));
}
bool isTwoDCode(const QString& name) {
    return name.startsWith(QLatin1String("PDF")) || name.startsWith(QLatin1String("PD6"));
}

/// The 2D "Itm" bits, in the order of their boxes.
struct ItemBit {
    int bit;
    bool BarcodeChoice::*box;
};
// Writing, reading and clearing the boxes all loop over this one table, so a new box needs a
// single entry here. The bits sum to 255, which still fits the three digits of Itm.
const ItemBit kItemBits[] = {{1, &BarcodeChoice::machineField}, {2, &BarcodeChoice::exclusions},
                             {4, &BarcodeChoice::dimensions},   {8, &BarcodeChoice::variablesAD},
                             {16, &BarcodeChoice::variablesEF}, {32, &BarcodeChoice::cncProgram},
                             {64, &BarcodeChoice::mirrorFlag},  {128, &BarcodeChoice::quelvar}};

QString listCaption(BarcodeNameMode mode) {
    return mode == BarcodeNameMode::Horizontal ? QStringLiteral("HORIZONTALNAME")
                                               : QStringLiteral("LISTNAME");
}

}  // namespace

// SeqNum is left out when it is 0. Merging this text into an object therefore would not remove an
// old SeqNum, which is why changeBarcodeObject adds the bare key itself.
QString BarcodeAttributes::text() const {
    QString t = QStringLiteral("Tpe=") + tpe + QStringLiteral(";Itm=") + itm +
                QStringLiteral(";Lim=") + lim + QStringLiteral(";Cap=") + cap;
    if (seqNum > 0) t += QStringLiteral(";SeqNum=") + QString::number(seqNum);
    return t;
}

const std::vector<LinearSymbology>& linearSymbologies() {
    // "3 of 9" (code 13) is Code 39 under its other name: one option, and labels that stored
    // 13 show it chosen.
    static const std::vector<LinearSymbology> list = {
        {1, "Code 39", 8},       {2, "Code 128", 9},       {3, "EAN-128", 10}, {5, "Code 11", 15},
        {6, "Ext. Code 39", 18}, {7, "Telepen ASCII", 26}, {8, "RM4SCC", 34},  {9, "4-State", 35},
        {10, "Code 93", 36},     {11, "Ext. Code 93", 37}};
    return list;
}

// The result 1 is ambiguous: it means Code 39 or an unknown code. A caller that must tell them
// apart has to look at the code too, as effectiveChoice does.
int symbologyOption(int code) {
    if (code == kCode39OtherName) code = 8;
    for (const LinearSymbology& s : linearSymbologies())
        if (s.code == code) return s.option;
    return 1;
}

void fixBarcodeType(BarcodeChoice& choice, const QString& objectToChange) {
    if (isTwoDCode(objectToChange))
        choice.twoD = true;
    else if (isLinearCode(objectToChange))
        choice.twoD = false;
}

BarcodeOptionStates barcodeOptionStates(const BarcodeChoice& choice, int dataTypeCode,
                                        const QString& objectToChange) {
    BarcodeOptionStates s;
    if (isTwoDCode(objectToChange))
        s.linear = false;
    else if (isLinearCode(objectToChange))
        s.twoD = false;
    const bool sawData = dataTypeCode == 2 || dataTypeCode == 3;
    // Set before the type and mode are looked at; the later branches only switch these boxes off,
    // so a data type's restriction cannot be undone by them.
    s.exclusions = s.variablesAD = s.variablesEF = !sawData;
    const bool program = choice.nameMode == BarcodeNameMode::Program;
    auto noItems = [&s] {
        s.machineField = s.mirrorFlag = s.exclusions = s.dimensions = false;
        s.variablesAD = s.variablesEF = false;
    };
    if (!choice.twoD) {
        s.symbologies = s.textCaption = true;
        s.cncProgram = s.limit = false;
        // The program barcode itself plus one per extra barcode: dimensions and variables A-D
        // ticked give 3.
        if (program)
            s.limitMaximum =
                1 + int(choice.dimensions) + int(choice.variablesAD) + int(choice.variablesEF);
        else
            noItems();
    } else {
        s.symbologies = s.textCaption = false;
        if (!program) {
            noItems();
            s.cncProgram = s.limit = false;
        } else if (!choice.cncProgram) {
            s.limit = false;
            s.limitMaximum = 1;
        }
    }
    return s;
}

// The steps are ordered: boxes the data type rules out are cleared before the limit is counted, so
// the limit matches the number of linear barcodes that barcodeSpecs really writes. With both
// machine field and mirror flag set, the machine field wins.
BarcodeChoice effectiveChoice(const BarcodeChoice& choice, int dataTypeCode) {
    BarcodeChoice c = choice;
    if (c.machineField && c.mirrorFlag) c.mirrorFlag = false;  // the boxes exclude each other
    if (dataTypeCode == 2 || dataTypeCode == 3)
        c.exclusions = c.variablesAD = c.variablesEF = false;
    // An unknown code prints as Code 39; 13 is Code 39 already and stays as stored.
    if (symbologyOption(c.symbology) == 1 && c.symbology != 8 && c.symbology != kCode39OtherName)
        c.symbology = 8;
    // Name barcodes carry no items, so every box is dropped and the set shrinks to a single
    // barcode.
    if (c.nameMode != BarcodeNameMode::Program) {
        for (const ItemBit& b : kItemBits) c.*b.box = false;
        c.limit = 1;
    } else if (!c.twoD) {
        c.cncProgram = false;
        // With data type 2 and all three extra boxes ticked, only dimensions survives the clearing
        // above, giving 1 + 1 = 2.
        c.limit = 1 + int(c.dimensions) + int(c.variablesAD) + int(c.variablesEF);
    } else {
        c.limit = c.cncProgram ? std::clamp(c.limit, 1, kMaxBarcodeLimit) : 1;
    }
    return c;
}

// Never returns an empty list: a name barcode or a linear program barcode is pushed
// unconditionally, and the 2D limit is at least 1. changedObjectSpec relies on this when it calls
// front().
std::vector<BarcodeAttributes> barcodeSpecs(const BarcodeChoice& choice, int dataTypeCode) {
    const BarcodeChoice c = effectiveChoice(choice, dataTypeCode);
    // Characters two to five of Tpe, shared by the whole set. A 2D program barcode with symbology
    // 8 gives "0108", and "90108" once its item digit is in front.
    const QString base = QString(c.twoD ? QLatin1Char('0') : QLatin1Char('1')) +
                         nameModeDigit(c.nameMode) + twoDigits(c.symbology);
    const QString lim = twoDigits(c.limit);
    std::vector<BarcodeAttributes> specs;
    if (c.nameMode != BarcodeNameMode::Program) {
        specs.push_back({(c.twoD ? QStringLiteral("9") : QStringLiteral("0")) + base,
                         QStringLiteral("000"), QStringLiteral("01"), listCaption(c.nameMode), 0});
        return specs;
    }
    if (c.twoD) {
        int bits = 0;
        int stars = 10;
        for (const ItemBit& b : kItemBits)
            if (c.*b.box) bits += b.bit;
        // The length of the asterisk caption depends on the ticks: machine field and dimensions
        // give 10 + 3 + 22 = 35 asterisks.
        stars += (c.machineField ? 3 : 0) + (c.mirrorFlag ? 3 : 0) + (c.exclusions ? 2 : 0) +
                 (c.dimensions ? 22 : 0) + (c.variablesAD ? 22 : 0) + (c.variablesEF ? 22 : 0) +
                 (c.cncProgram ? 900 : 0);
        // The same two ticks give bits 1 + 4 = 5, stored as "005".
        const QString itm = QStringLiteral("%1").arg(bits, 3, 10, QLatin1Char('0'));
        // The symbols differ only in their sequence number; bits, limit and caption repeat in
        // each.
        for (int seq = 1; seq <= c.limit; ++seq)
            specs.push_back(
                {QStringLiteral("9") + base, itm, lim, QString(stars, QLatin1Char('*')), seq});
        return specs;
    }
    QString cap = QStringLiteral("PROGRAMNAME");
    if (c.machineField) cap += QStringLiteral("!S!");
    if (c.mirrorFlag) cap += QStringLiteral("!M!");
    if (c.exclusions) cap += QStringLiteral("EX");
    // The middle digit is 1 for machine field, 2 for mirror flag, 0 for neither; both cannot be
    // set here. Mirror flag with exclusions gives "021".
    const QString itm = QStringLiteral("0") +
                        QString::number(int(c.mirrorFlag) * 2 + int(c.machineField)) +
                        QString::number(int(c.exclusions));
    // The leading item digit, 1 to 4, tells the barcodes of a linear set apart when they are read
    // back.
    specs.push_back({QStringLiteral("1") + base, itm, lim, cap, 0});
    if (c.dimensions)
        specs.push_back({QStringLiteral("2") + base, QStringLiteral("100"), lim,
                         QStringLiteral("DIM!H000!L000!T000"), 0});
    if (c.variablesAD)
        specs.push_back({QStringLiteral("3") + base, QStringLiteral("010"), lim,
                         QStringLiteral("VAR!A00!B00!C00!D00"), 0});
    if (c.variablesEF)
        specs.push_back({QStringLiteral("4") + base, QStringLiteral("001"), lim,
                         QStringLiteral("VAR!E00!F00!G00!I00"), 0});
    return specs;
}

QString barcodeObjectCode(bool twoD, bool partBottom) {
    if (twoD) return partBottom ? QStringLiteral("PD6") : QStringLiteral("PDF");
    return partBottom ? QStringLiteral("BA6") : QStringLiteral("BAR");
}

// Starts from the choice passed in and overwrites what the object states, so whatever the object
// doesn't settle keeps its earlier value. For a missing object only the type is fixed, from the
// name.
BarcodeChoice choiceFromObject(const LabelDocument& label, const QString& name,
                               BarcodeChoice choice) {
    fixBarcodeType(choice, name);
    if (!label.object(name)) return choice;
    const QString tpe = label.attribString(name, QStringLiteral("Tpe"));
    const QString itm = label.attribString(name, QStringLiteral("Itm"));
    const QString lim = label.attribString(name, QStringLiteral("Lim"));
    choice.limit = std::clamp(roundHalfEven(leadingNumber(lim)), 1, kMaxBarcodeLimit);
    // A Tpe shorter than three characters gives a null character here, which falls through to
    // List.
    const QChar mode = tpe.size() > 2 ? tpe[2] : QChar();
    choice.nameMode = mode == QLatin1Char('1')   ? BarcodeNameMode::Program
                      : mode == QLatin1Char('2') ? BarcodeNameMode::Horizontal
                                                 : BarcodeNameMode::List;
    // The object's own symbology, so that changing other choices keeps it.
    const int code = roundHalfEven(leadingNumber(tpe.mid(3, 2)));
    // 13 is not in the symbology list, so the loop below would miss it; it is kept as 13 rather
    // than turned into 8. An unlisted code leaves the passed symbology alone.
    if (code == kCode39OtherName) choice.symbology = code;
    for (const LinearSymbology& s : linearSymbologies())
        if (s.code == code) choice.symbology = code;
    if (choice.twoD) {
        const int bits = roundHalfEven(leadingNumber(itm));
        for (const ItemBit& b : kItemBits)
            if (bits & b.bit) choice.*b.box = true;
        return choice;
    }
    // The set's other barcodes follow the program barcode under the next numbers of its code.
    const QString code3 = name.left(3);
    const int n = roundHalfEven(leadingNumber(name.mid(3)));
    // Starting from BAR4 this looks at BAR4 to BAR7: the program barcode and at most three extras.
    for (int i = n; i <= n + 3; ++i) {
        const QString member = code3 + QString::number(i);
        const QString t = label.attribString(member, QStringLiteral("Tpe"));
        const QString memberItm = label.attribString(member, QStringLiteral("Itm"));
        // The item digit says which tick a member stands for. An empty Tpe becomes 0 and, like
        // digits outside 1 to 4, changes nothing.
        switch (t.isEmpty() ? 0 : t[0].unicode()) {
            case '1':
                choice.machineField = memberItm.mid(1, 1) == QLatin1String("1");
                choice.mirrorFlag = memberItm.mid(1, 1) == QLatin1String("2");
                choice.exclusions = leadingNumber(memberItm.mid(2, 1)) != 0;
                break;
            case '2':
                choice.dimensions = true;
                break;
            case '3':
                choice.variablesAD = true;
                break;
            case '4':
                choice.variablesEF = true;
                break;
            default:
                break;
        }
    }
    return choice;
}

// Builds the whole set for the choice and picks the one specification that belongs to this object,
// so a changed object gets the same text as a newly added one.
BarcodeAttributes changedObjectSpec(const LabelDocument& label, const QString& name,
                                    const BarcodeChoice& choice, int dataTypeCode) {
    BarcodeChoice c = choice;
    fixBarcodeType(c, name);
    const QString tpe = label.attribString(name, QStringLiteral("Tpe"));
    const QChar item = tpe.isEmpty() ? QChar() : tpe[0];
    if (!c.twoD && c.nameMode == BarcodeNameMode::Program) {
        // A dimensions or variables barcode stays one; anything else is the program barcode.
        bool BarcodeChoice::*own = nullptr;
        if (item == QLatin1Char('2'))
            own = &BarcodeChoice::dimensions;
        else if (item == QLatin1Char('3'))
            own = &BarcodeChoice::variablesAD;
        else if (item == QLatin1Char('4'))
            own = &BarcodeChoice::variablesEF;
        // Ticked even if the choice has it off, since barcodeSpecs would otherwise not produce
        // this object's own barcode. It also counts towards the limit.
        if (own) c.*own = true;
        const std::vector<BarcodeAttributes> specs = barcodeSpecs(c, dataTypeCode);
        for (const BarcodeAttributes& s : specs)
            if (own && s.tpe[0] == item) return s;
        // Variables not offered for this data type: the program barcode, never a wrong item.
        return specs.front();
    }
    // Either the single name barcode or symbol 1 of a 2D set, as all symbols share the other
    // attributes.
    BarcodeAttributes spec = barcodeSpecs(c, dataTypeCode).front();
    if (spec.seqNum > 0) {
        // A set's symbol keeps its own place in the set; one without a number becomes symbol 1.
        spec.seqNum = std::max(1, roundHalfEven(label.attribValue(name, QStringLiteral("SeqNum"))));
        spec.seqNum = std::min(spec.seqNum, 999);
    }
    return spec;
}

// The type is taken from the choice alone, so the object code and the specifications agree.
QStringList addBarcodeObjects(LabelDocument& label, const BarcodeChoice& choice, int dataTypeCode,
                              bool partBottom, const ToolbarStyle& style) {
    const QString code = barcodeObjectCode(choice.twoD, partBottom);
    QStringList names;
    int step = 0;
    for (const BarcodeAttributes& spec : barcodeSpecs(choice, dataTypeCode)) {
        const CreateResult made =
            createLabelObject(label, code, step, step, QString(), spec.text(), style);
        // A failed creation ends the set early; the objects made before it stay in the label and
        // are returned.
        if (!made.ok()) break;
        names.append(made.name);
        step += 120;
    }
    // The designer selects what it placed: the whole set.
    label.selectObject(QString());
    for (const QString& name : names) label.selectObject(name);
    if (!names.isEmpty()) label.setChanged(true);
    return names;
}

// True means the object exists, not that its text changed.
bool changeBarcodeObject(LabelDocument& label, const QString& name, const BarcodeChoice& choice,
                         int dataTypeCode) {
    if (!label.object(name)) return false;
    const BarcodeAttributes spec = changedObjectSpec(label, name, choice, dataTypeCode);
    QString items = spec.text();
    if (spec.seqNum == 0) items += QStringLiteral(";SeqNum");  // a bare key removes it
    // A copy, because setObjectAttrib alters the object in place; comparing with it leaves the
    // label unmarked when the new text equals the old.
    const LabelObject before = *label.object(name);
    label.setObjectAttrib(name, items);
    if (!(before == *label.object(name))) label.setChanged(true);
    return true;
}

}  // namespace varnook
