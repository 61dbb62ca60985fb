/*
 * Checks evaluateExpression with tables of text, expected value and status. The evaluator takes
 * its text by reference and works by rewriting: each result goes back as text with up to 15
 * significant digits, and the following operations read that text. This explains many expected
 * values, such as a group's result joining the digits beside it. The remaining tests cover number
 * texts, very long inputs and the nesting limit.
 */
#include <gtest/gtest.h>

#include <limits>
#include <span>
#include <string>

#include "TestSupport.h"
#include "cnc/ExpressionEvaluator.h"

namespace varnook {
namespace {

/// An expression, its value and its status.
struct Case {
    QString text;
    // Zero whenever the status is Failed or Fault.
    double value;
    EvaluationStatus status;
};

/// Evaluates every case: its status and value, and the text, which a failure marks with a leading
/// '%' and anything else leaves as it was.
void expectEvaluations(std::span<const Case> cases) {
    for (const Case& c : cases) {
        // Some texts run to tens of thousands of characters, so a failure message shows only the
        // first 40.
        const std::string shown = c.text.left(40).toStdString();
        // A copy, because the evaluator may change its argument and the checks below need the text
        // as it was.
        QString text = c.text;
        const Evaluation e = evaluateExpression(text);
        EXPECT_EQ(e.status, c.status) << shown;
        EXPECT_DOUBLE_EQ(e.value, c.value) << shown;
        if (c.status == EvaluationStatus::Failed)
            EXPECT_TRUE(text.startsWith('%')) << shown;
        else
            EXPECT_EQ(text, c.text) << shown;
    }
}

TEST(ExpressionEvaluator, Cases) {
    const auto ok = EvaluationStatus::Ok;
    const auto failed = EvaluationStatus::Failed;
    const auto fault = EvaluationStatus::Fault;
    // Powers run from left to right, so 2^3^2 is 8^2 = 64, and a leading minus belongs to its
    // number, so -3^2 is 9. A true comparison is -1. In 5\0.4 the divisor rounds to 0 and the
    // result is a Fault, while 7/0 is Failed. 170! is the largest factorial a double can hold, so
    // 171! fails.
    const Case cases[] = {
        {"", 0, ok},
        {"2*(3+4)", 14, ok},
        {"(2-5)*3", -9, ok},
        {"10\\4", 2, ok},
        {"10\\3.6", 2, ok},
        {"7/0", 0, failed},
        {"5!", 120, ok},
        {"171!", 0, failed},
        {"12345!", 0, failed},
        {"3-2-1", 0, ok},
        {"2^3^2", 64, ok},
        {"1E+3+1", 1001, ok},
        {"2>1", -1, ok},
        {"1=2", 0, ok},
        {"1<2", -1, ok},
        {"-3^2", 9, ok},
        {"4*-3", -12, ok},
        {" 1 + 2 * 3 ", 7, ok},
        {"2(3)", 23, ok},
        {"((1+2)*(3+4))/7", 3, ok},
        {"1--1", 2, ok},
        {"1+-+1", 0, ok},
        {"2.5d1", 25, ok},
        {"(1+2", 0, failed},
        {"%12", 0, failed},
        {"*3", 0, failed},
        {"^3", 0, failed},
        {"=3", 0, failed},
        {"0^-1", 0, fault},
        {"(-8)^0.5", 0, fault},
        {"5\\0.4", 0, fault},
        {"1E300*1E300", 0, fault},
        {"0.1+0.2", 0.3, ok},              // rounded to 15 significant digits at each step
        {"1/3*3", 0.999999999999999, ok},  // 1/3 is written back as 0.333333333333333
    };
    expectEvaluations(cases);
}

TEST(ExpressionEvaluator, RewritingOrderOfUnusualTexts) {
    // Groups joining numbers, signs, stray points and exponents, factorials after groups: the
    // values the rewriting rules give, one operation at a time.
    const auto ok = EvaluationStatus::Ok;
    // Unbalanced brackets and a % fail wherever they stand, also inside a group. An empty group or
    // a missing right operand does not: () is 0 and 5* is 0.
    const auto failed = EvaluationStatus::Failed;
    const auto fault = EvaluationStatus::Fault;
    // Results join their neighbours as text: 4!5 becomes 24 followed by 5, which is 245, and
    // 2(3)(4) becomes 234. The backslash rounds its operands with halves to even and then cuts the
    // quotient towards zero, so 2.5\1 is 2, 3.5\1 is 4 and 7\-2 is -3. Comparisons chain on their
    // results: 2>1=1 compares -1 with 1 and gives 0.
    const Case cases[] = {
        {"2(3)(4)", 234, ok},
        {"(1)(2)", 12, ok},
        {"((2))", 2, ok},
        {"(+5)", 5, ok},
        {"(+5)*2", 10, ok},
        {"-(3)", -3, ok},
        {"-(-3)", 3, ok},
        {"2*(-(3))", -6, ok},
        {"(1E+20)*2", 2e+20, ok},
        {"(1E20)", 1e+20, ok},
        {"(0.50)", 0.5, ok},
        {"(05)", 5, ok},
        {"(5)!", 120, ok},
        {"3!!", 720, ok},
        {"(3)!!", 720, ok},
        {"2^-1", 0.5, ok},
        {"2^(-1)", 0.5, ok},
        {"-2^2", 4, ok},
        {"1-(-1)", 2, ok},
        {"1-+-1", 2, ok},
        {"1---1", 0, ok},
        {"1+--+-1", 0, ok},
        {"1.5.5+1", 2.5, ok},
        {"1E5E3*2", 0, fault},  // beyond a double: an overflow, never an infinite result
        {"1E+3E+3", 1000, ok},
        {".5+.5", 1, ok},
        {"5.+1", 6, ok},
        {"1D2+1", 101, ok},
        {"1e2", 100, ok},
        {"2>1=1", 0, ok},
        {"1<2<3", -1, ok},
        {"1<=1", 0, ok},
        {"(1)(", 0, failed},
        {")1(", 0, failed},
        {"(1))(", 0, failed},
        {"()", 0, ok},
        {"()+1", 1, ok},
        {"(%5)", 0, failed},
        {"((%1)+1)", 0, failed},
        {"3-(2-1)", 2, ok},
        {"10\\3\\2", 1, ok},
        {"7\\-2", -3, ok},
        {"2.5\\1", 2, ok},
        {"3.5\\1", 4, ok},
        {"1/3+1/3", 0.66666666666666596, ok},
        {"2^0.5", 1.4142135623731, ok},
        {"(-8)^(1/3)", 0, fault},
        {"0^0", 1, ok},
        {"99999999999999999999+1", 1e+20, ok},
        {"123456789012345678", 1.2345678901234568e+17, ok},
        {"1E-5+0", 1.0000000000000001e-05, ok},
        {"0.1*3", 0.29999999999999999, ok},
        {"-0", -0, ok},
        {"(-0)", 0, ok},
        {"1-1E-20", 1, ok},
        {"170!", 7.2574156153079903e+306, ok},
        {"0!", 1, ok},
        {"1!+2!+3!", 9, ok},
        {"12!3", 4790016003, ok},
        {"4!5", 245, ok},
        {"1+(2*(3+(4*(5+6))))", 95, ok},
        {"((((((((((1+1))))))))))*2", 4, ok},
        {"5-+", 5, ok},
        {"5*", 0, ok},
        {"5+", 5, ok},
        {"+5", 5, ok},
        {"-5-", -5, ok},
        {"1=1=1", 0, ok},
        {"--5", 5, ok},
        {"+-5", 0, ok},
        {"2*-3^2", 18, ok},
    };
    expectEvaluations(cases);
}

TEST(ExpressionEvaluator, LongTextsKeepTheirValues) {
    const auto repeat = [](const QString& part, int times) {
        QString s;
        for (int i = 0; i < times; ++i) s += part;
        return s;
    };
    // The nesting limit lies between 199 groups, which still evaluate, and 200, which fail. It
    // counts depth, not the number of groups, as 5000 groups in a row are accepted. The 3000
    // groups of (1) fault for another reason: they join into one number of 3000 digits, beyond a
    // double.
    const Case cases[] = {
        {"1" + repeat("+1", 19999), 20000, EvaluationStatus::Ok},
        {"2" + repeat("*1", 19999) + "-3", -1, EvaluationStatus::Ok},
        {"0" + repeat("+(1)", 5000), 5000, EvaluationStatus::Ok},
        {"0" + repeat("+3!", 5000), 30000, EvaluationStatus::Ok},
        {repeat("-", 20001) + "1", 0,
         EvaluationStatus::Ok},  // the run ends as "+-", which reads as 0
        {"1" + repeat("-+-", 7000) + "1", 2, EvaluationStatus::Ok},
        {"5" + repeat("-1", 10000) + "=-9995", -1, EvaluationStatus::Ok},
        {QString(10000, '1') + "*0", 0,
         EvaluationStatus::Fault},  // the left operand is beyond a double
        {QString(199, '(') + "1+1" + QString(199, ')'), 2, EvaluationStatus::Ok},
        {QString(200, '(') + "1+1" + QString(200, ')'), 0, EvaluationStatus::Failed},
        {QString(300, '(') + "7" + QString(300, ')'), 0, EvaluationStatus::Failed},
        {repeat("(1)", 3000) + "+" + QString(150, '(') + "2" + QString(150, ')'), 0,
         EvaluationStatus::Fault},  // 3000 ones
        {"1" + repeat("+1", 5000) + "+(2", 0, EvaluationStatus::Failed},
    };
    expectEvaluations(cases);
}

TEST(ExpressionEvaluator, NumberTexts) {
    EXPECT_EQ(evaluatorNumberText(14), "14");
    EXPECT_EQ(evaluatorNumberText(-0.25), "-0.25");
    // Fifteen digits are kept, so 1/3*3 multiplies 0.333333333333333 and gives 0.999999999999999
    // rather than 1.
    EXPECT_EQ(evaluatorNumberText(1.0 / 3), "0.333333333333333");
    // The exponent has a capital E, its sign even when positive, and no padding zeros.
    EXPECT_EQ(evaluatorNumberText(1e20), "1E+20");
    EXPECT_EQ(evaluatorNumberText(1.5e-7), "1.5E-7");
}

TEST(ExpressionEvaluator, DeepNestingFailsInsteadOfOverflowingTheStack) {
    // Far beyond the accepted depth: the evaluator has to give up with a status before its
    // recursion uses up the stack.
    QString text = QString(5000, '(') + "1" + QString(5000, ')');
    EXPECT_EQ(evaluateExpression(text).status, EvaluationStatus::Failed);
}

}  // namespace
}  // namespace varnook
