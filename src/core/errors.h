#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// Base of every failure the console reports to the user: it knows the text the screens show.
class Failure : public std::exception
{
public:
    explicit Failure(QString displayText);
    // What a screen shows after its own prefix ("Error: ", "Failed: ", ...).
    QString displayText() const { return m_displayText; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_displayText;
    QByteArray m_utf8;
};

// An error raised with a message by the console itself; shown as "Exception: " + message.
class ApiException : public Failure
{
public:
    explicit ApiException(QString message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Text that is not valid JSON, or bytes that are invalid in the response's charset.
class FormatException : public Failure
{
public:
    explicit FormatException(const QString &detail)
        : Failure(QStringLiteral("FormatException: ") + detail)
    { }
};

// A JSON value of another kind than the operation needs.
class TypeException : public Failure
{
public:
    explicit TypeException(const QString &detail)
        : Failure(QStringLiteral("TypeError: ") + detail)
    { }
};

// No connection, a reset, an unreachable host, an unusable base URL.
class NetworkException : public Failure
{
public:
    explicit NetworkException(const QString &detail)
        : Failure(QStringLiteral("ClientException: ") + detail)
    { }
};

class TimeoutException : public Failure
{
public:
    explicit TimeoutException(const QString &detail)
        : Failure(QStringLiteral("TimeoutException: ") + detail)
    { }
};

// An answer larger than its request allows, refused as soon as the bound is passed.
class ResponseTooLargeException : public Failure
{
public:
    explicit ResponseTooLargeException(const QString &detail)
        : Failure(QStringLiteral("ResponseTooLargeException: ") + detail)
    { }
};

// The secure credential store refused or failed an operation.
class StorageException : public Failure
{
public:
    explicit StorageException(const QString &detail)
        : Failure(QStringLiteral("StorageException: ") + detail)
    { }
};
