#pragma once

#include <QByteArray>
#include <QString>

// The access token every remote request carries: 128 bits from the system's random source, in
// hex.
QString NewRemoteToken();
// Whether the token given matches the one set, in a time that does not tell how much of it did.
bool TokenMatches(const QByteArray& given, const QString& expected);
// The token a request carries: "Authorization: Bearer <token>" (the scheme in any case), else
// "?token=<token>".
QByteArray TokenOfRequest(const QByteArray& authorization, const QString& query_token);
