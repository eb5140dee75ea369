#pragma once
// A failure raised by a procedure and caught by its caller's trap. It carries
// a run-time error number, a source and a description, the way the program's
// error traps and its record classes report failures.
#include <QString>
#include <stdexcept>

class Failure : public std::runtime_error {
public:
    // Run-time error numbers the program raises itself.
    enum : qint32 {
        InvalidProcedureCall = 5,
        Overflow = 6,
        SubscriptOutOfRange = 9,
        TypeMismatch = 13,
        FileNotFound = 53,
        PermissionDenied = 70,
        PathNotFound = 76,
        ObjectRequired = 424,
        InvalidArgument = 5,
    };

    Failure(qint32 number, QString description, QString source = QString())
        : std::runtime_error(description.toStdString()), number_(number), description_(std::move(description)),
          source_(std::move(source))
    {}

    qint32 number() const { return number_; }
    const QString& description() const { return description_; }
    const QString& source() const { return source_; }

    static Failure overflow() { return Failure(Overflow, QStringLiteral("Overflow")); }
    static Failure typeMismatch() { return Failure(TypeMismatch, QStringLiteral("Type mismatch")); }
    static Failure invalidArgument()
    {
        return Failure(InvalidProcedureCall, QStringLiteral("Invalid procedure call or argument"));
    }
    static Failure subscriptOutOfRange()
    {
        return Failure(SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    }
    static Failure objectRequired() { return Failure(ObjectRequired, QStringLiteral("Object required")); }

private:
    qint32 number_;
    QString description_;
    QString source_;
};
