#include <gtest/gtest.h>

#include "TestSupport.h"
#include "cnc/ExpressionEvaluator.h"

namespace varnook {
namespace {

TEST(ExpressionEvaluator, Cases) {
    struct Case {
        const char* text;
        double value;
        EvaluationStatus status;
    };
    const auto ok = EvaluationStatus::Ok;
    const auto failed = EvaluationStatus::Failed;
    const auto fault = EvaluationStatus::Fault;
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
        {"0.1+0.2", 0.3, ok},          // rounded to 15 significant digits at each step
        {"1/3*3", 0.999999999999999, ok},  // 1/3 is written back as 0.333333333333333
    };
    for (const Case& c : cases) {
        QString text = c.text;
        const Evaluation e = evaluateExpression(text);
        EXPECT_EQ(e.status, c.status) << c.text;
        EXPECT_DOUBLE_EQ(e.value, c.value) << c.text;
        if (c.status == failed) EXPECT_TRUE(text.startsWith('%')) << c.text;
        else EXPECT_EQ(text, QString(c.text)) << c.text;
    }
}

TEST(ExpressionEvaluator, NumberTexts) {
    EXPECT_EQ(evaluatorNumberText(14), "14");
    EXPECT_EQ(evaluatorNumberText(-0.25), "-0.25");
    EXPECT_EQ(evaluatorNumberText(1.0 / 3), "0.333333333333333");
    EXPECT_EQ(evaluatorNumberText(1e20), "1E+20");
    EXPECT_EQ(evaluatorNumberText(1.5e-7), "1.5E-7");
}

TEST(ExpressionEvaluator, DeepNestingFailsInsteadOfOverflowingTheStack) {
    QString text = QString(5000, '(') + "1" + QString(5000, ')');
    EXPECT_EQ(evaluateExpression(text).status, EvaluationStatus::Failed);
}

}  // namespace
}  // namespace varnook
