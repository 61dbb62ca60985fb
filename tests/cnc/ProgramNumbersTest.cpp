/*
 * Checks two quick readers, readPlainNumber and simpleArithmeticValue, against slower reference
 * versions written out here. Fixed texts and repeatable random ones go through both sides, and
 * accepted results must agree to the bit. For plain numbers the two sides must also agree on which
 * texts are numbers at all. The arithmetic reader may refuse a text and leave it to the evaluator,
 * so only the texts it accepts are compared. Lower bounds after the random loops keep a reader
 * that refuses nearly everything from passing.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <random>

#include "cnc/ExpressionEvaluator.h"
#include "cnc/ProgramNumbers.h"

namespace varnook {
namespace {

using Variables = std::array<float, DrawingContext::kVariables>;

/// The same double to the bit (so -0 is not 0).
bool sameBits(double a, double b) {
    // Comparing the bytes also lets two NaNs of the same pattern count as equal, which == would
    // not.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

/// How plain numbers were read before: every one through the full parser.
bool fullParserPlainNumber(QStringView text, double* value) {
    const qsizetype n = text.size();
    // With at most 40 characters taken, the 48 bytes of the buffer need no further check. The
    // fixed texts probe both sides of the limit: one of 40 digits is read, one of 41 is refused.
    if (n == 0 || n > 40) return false;
    char buffer[48];
    qsizetype i = 0;
    int digits = 0;
    bool point = false;
    if (text[0] == QLatin1Char('-') || text[0] == QLatin1Char('+')) ++i;
    for (qsizetype j = i; j < n; ++j) {
        const QChar c = text[j];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            ++digits;
        else if (c == QLatin1Char('.') && !point)
            point = true;
        else
            return false;
    }
    // A lone sign or point gets through the loop above, so the count of digits is what refuses "-"
    // and ".".
    if (digits == 0) return false;
    qsizetype out = 0;
    // std::from_chars takes a leading minus but no plus, so the minus is copied and a plus is
    // dropped: "+.5" is parsed as ".5".
    if (text[0] == QLatin1Char('-')) buffer[out++] = '-';
    for (qsizetype j = i; j < n; ++j) buffer[out++] = static_cast<char>(text[j].unicode());
    double v = 0;
    const auto [end, error] = std::from_chars(buffer, buffer + out, v);
    // The whole buffer must have been used up; otherwise Qt's own conversion decides.
    if (error != std::errc() || end != buffer + out) {
        bool ok = false;
        v = text.toString().toDouble(&ok);
        if (!ok) return false;
    }
    *value = v;
    return true;
}

/// How arithmetic was worked out before: the variables put in as text, then the evaluator.
double evaluatorArithmetic(QStringView text, const Variables& variables) {
    QString expression;
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text[i];
        const bool letter = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                            (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
        if (!letter) {
            expression += text[i++];
            continue;
        }
        // Only the first letter picks the variable, and the letters, digits and underscores after
        // it are skipped. With l = 2400, l2_b+1 becomes 2400+1 and gives 2401.
        ++i;
        while (i < text.size() && (text[i].isLetterOrNumber() || text[i] == QLatin1Char('_')) &&
               text[i].unicode() < 128)
            ++i;
        const char16_t lower = c.toLower().unicode();
        // Slots count from a = 1 up to s = 19. Later letters read as 0, so x+1 gives 1.
        const double v = lower <= u's' ? variables[static_cast<size_t>(lower - u'a' + 1)] : 0.0;
        expression += evaluatorNumberText(v);
    }
    const double value = evaluateExpressionValue(expression);
    // An infinite or undefined result counts as 0, the value the fixed case l/0 expects.
    return std::isfinite(value) ? value : 0;
}

TEST(ProgramNumbers, PlainNumbersReadAsTheFullParserReadsThem) {
    std::vector<QString> texts = {
        "0",
        "-0",
        "+0",
        "0.0",
        "-0.0",
        "-.0",
        ".",
        "-",
        "+",
        "",
        "5.",
        ".5",
        "-.5",
        "+.5",
        "1..2",
        "1.2.",
        "--1",
        "+-1",
        "1-",
        "1e5",
        "1E5",
        "12a",
        " 12",
        "12 ",
        "9007199254740992",
        "9007199254740993",
        "-9007199254740993",
        "18446744073709551615",
        "18446744073709551616",
        "99999999999999999999",
        "1234567890123456789012345678901234567890",
        "12345678901234567890123456789012345678901",
        "0.1",
        "0.2",
        "0.3",
        "2.675",
        "1.005",
        "123456.7890123",
        "0.0000000000000000000001",
        "0.00000000000000000000001",
        "0.000000000000000000000001",
        "1.0000000000000000000000",
        "3.14159265358979323846",
        "000000000000000000000000000000000000012",
        "0000000000000000000001.5",
        "4503599627370497.5",
        "2.2250738585072014",
        "8510",
        "-12",
        "1002",
        "١٢",
    };
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937 random(25);
    const char alphabet[] = "0123456789.-+";
    for (int k = 0; k < 200000; ++k) {
        QString t;
        // Lengths run from 1 to 44, a little past the limit of 40 characters.
        const int length = 1 + static_cast<int>(random() % 44);
        for (int c = 0; c < length; ++c) {
            // Mostly digits, so that many texts are numbers.
            const unsigned pick = random() % 40;
            // Picks 0 to 35 give digits. Of the other four, 36 and 39 give a point, 37 a minus and
            // 38 a plus.
            t += QLatin1Char(pick < 36 ? alphabet[pick % 10] : alphabet[10 + pick % 3]);
        }
        texts.push_back(t);
    }
    for (int k = 0; k < 100000; ++k) {
        // Decimals as programs write them: up to 9 places, signs, leading zeros.
        const auto whole = static_cast<long long>(random() % 100000000);
        const int places = static_cast<int>(random() % 10);
        QString t = (random() % 3 == 0 ? QStringLiteral("-") : QString()) + QString::number(whole);
        if (places > 0) {
            t += QLatin1Char('.');
            for (int p = 0; p < places; ++p)
                t += QLatin1Char(static_cast<char>('0' + random() % 10));
        }
        // These texts are numbers by construction and have at most 19 characters, so they add
        // 100000 to the count below. The bound of 150000 therefore still asks for about 50000
        // numbers among the texts made before.
        texts.push_back(t);
    }
    int numbers = 0;
    for (const QString& t : texts) {
        // Both start from the same odd value, so a reader that returns true without storing a
        // result shows up in the comparison.
        double expected = -1234.5, got = -1234.5;
        const bool was = fullParserPlainNumber(t, &expected);
        ASSERT_EQ(readPlainNumber(t, &got), was) << t.toStdString();
        if (!was) continue;
        ++numbers;
        ASSERT_TRUE(sameBits(got, expected)) << t.toStdString() << ": " << got << " " << expected;
    }
    EXPECT_GT(numbers, 150000);
}

TEST(ProgramNumbers, SimpleArithmeticIsWhatTheEvaluatorGives) {
    Variables vars{};
    // The case 1/3*3 pins the rounding between steps: the quotient goes on as 0.333333333333333,
    // with 15 digits, and three times that is 0.999999999999999. Plain double arithmetic would
    // give 1.
    const std::vector<std::pair<QString, double>> fixed = {
        {"l-12", 2388},   {"l/0", 0},       {"-l", -2400},
        {"h*2-l/4", 600}, {"5/2", 2.5},     {"1/3*3", 0.999999999999999},
        {"x+1", 1},       {"l2_b+1", 2401}, {"10-2*3", 4},
        {"-2*3+1", -5},   {"2.5*l", 6000},  {"1-l*l/l", -2399},
    };
    vars[12] = 2400;  // l
    vars[8] = 600;    // h
    for (const auto& [text, value] : fixed) {
        double got = -1;
        ASSERT_TRUE(simpleArithmeticValue(text, vars, &got)) << text.toStdString();
        EXPECT_EQ(got, value) << text.toStdString();
        EXPECT_TRUE(sameBits(got, evaluatorArithmetic(text, vars))) << text.toStdString();
    }
    // Texts the evaluator has to rewrite are left to it.
    for (const char* text : {"(l)", "l^2", "l\\2", "3!", "l - 1", "l+", "*l", "+l", "2l", "l.5",
                             "5.-3", "l<2", "l=2", "", "-", "1e5", "l%2", "--l", "l*-1"}) {
        double got = -1;
        EXPECT_FALSE(simpleArithmeticValue(QString::fromLatin1(text), vars, &got)) << text;
        // A refusal must leave the caller's value alone, so the -1 has to survive.
        EXPECT_EQ(got, -1) << text;
    }

    // Random sums and products of numbers and variables, against the evaluator.
    std::mt19937 random(7);
    // The two zeros test the sign of a zero result, and 16777216 is 2^24, up to which a float
    // holds all whole numbers. The very large and very small values stretch the number text that
    // is put into the expression.
    const float values[] = {0.0f,
                            -0.0f,
                            1.0f,
                            -3.0f,
                            2400.0f,
                            32.5f,
                            0.1f,
                            -0.3f,
                            1e-5f,
                            1.5e-7f,
                            16777216,
                            3e38f,
                            -3e38f,
                            1e15f,
                            123456.7f,
                            2e-22f,
                            0.5f,
                            -1e20f,
                            std::ldexp(1.0f, -22)};
    // Pieces such as "1e" and "1." matter for what follows them: "1e" before "+12" looks like a
    // number with an exponent. Such a text may be refused, but if it is taken it must match the
    // evaluator.
    const char* const numbers[] = {"0",
                                   "1",
                                   "12",
                                   "-0",
                                   "2.5",
                                   ".5",
                                   "0.1",
                                   "3",
                                   "1000000000000000",
                                   "99999999999999999999",
                                   "7.25",
                                   "0.333333333333333333",
                                   "1e",
                                   "4503599627370497.5",
                                   "1.",
                                   "100000000000000000000000000000000000000"};
    // lx_2 reads as l and Q as q, while x and t lie past s and count as 0.
    const char* const letters[] = {"l", "h", "s", "a", "b", "x", "t", "lx_2", "Q"};
    const char ops[] = "+-*/";
    int accepted = 0;
    for (int k = 0; k < 100000; ++k) {
        for (float& v : vars) v = values[random() % std::size(values)];
        QString text;
        if (random() % 4 == 0) text += QLatin1Char('-');
        const int terms = 1 + static_cast<int>(random() % 6);
        for (int t = 0; t < terms; ++t) {
            if (t > 0) text += QLatin1Char(ops[random() % 4]);
            if (random() % 2)
                text += QLatin1String(numbers[random() % std::size(numbers)]);
            else
                text += QLatin1String(letters[random() % std::size(letters)]);
        }
        double got = 0;
        // A refusal is no failure here; the bound after the loop demands that more than half of
        // the 100000 texts are taken.
        if (!simpleArithmeticValue(text, vars, &got)) continue;
        ++accepted;
        const double expected = evaluatorArithmetic(text, vars);
        ASSERT_TRUE(sameBits(got, expected))
            << text.toStdString() << ": " << got << " " << expected;
    }
    EXPECT_GT(accepted, 50000);
}

}  // namespace
}  // namespace varnook
