#pragma once

#include <QString>

namespace varnook {

/// How an evaluation ended.
enum class EvaluationStatus {
    Ok,
    Failed,  ///< a rule of the expression was broken: the value is 0 and "%" leads the text
    Fault,   ///< the arithmetic itself failed (overflow, a negative number to a fractional power,
             ///< zero to a negative power, an integer division by a divisor that rounds to 0)
};

struct Evaluation {
    double value = 0;
    EvaluationStatus status = EvaluationStatus::Ok;
    QString fault;  ///< what went wrong, for Fault
};

/// EvaluateExpression: evaluates an arithmetic text by rewriting it, operation by operation, with
/// every intermediate result rounded to 15 significant digits. On failure "%" is put in front of
/// text (a text that begins with "%" fails at once). A Fault is the caller's to handle.
Evaluation evaluateExpression(QString& text);

/// Shorthand: the value, or 0 on failure or fault.
double evaluateExpressionValue(const QString& text);

/// A number as the evaluator writes it back: shortest decimal with at most 15 significant
/// digits, exponent form with "E" for very large and very small values.
QString evaluatorNumberText(double value);

}  // namespace varnook
