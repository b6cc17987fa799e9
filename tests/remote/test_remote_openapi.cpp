// The description served at /api/v1/openapi.json, held against the server's real replies: every
// documented route asked, answered well and refused, and the WebSocket's replies and events,
// each checked against the schema the description gives for its status. The check is a small
// validator written here for the parts of JSON Schema that OpenAPI 3.0 takes and the description
// uses (type, properties, required, additionalProperties, items, enum, oneOf, minimum, maximum,
// maxLength, nullable, $ref); no route may answer with a status it does not document.
#include <set>

#include <QJsonArray>

#include "remote/remote_fixture.h"

namespace {

using std::chrono::milliseconds;

class SchemaCheck {
public:
    explicit SchemaCheck(QJsonObject document) : m_document(std::move(document)) {}

    // The reasons the value does not fit the schema; none when it does.
    QStringList Problems(const QJsonValue& value, const QJsonObject& schema) {
        m_problems.clear();
        Check(value, schema, QStringLiteral("$"));
        return m_problems;
    }

    QJsonObject Resolve(QJsonObject schema) const {
        while (schema.contains("$ref")) {
            QJsonValue at = m_document;
            for (const QString& part : schema.value("$ref").toString().mid(2).split('/')) {
                at = at.toObject().value(part);
            }
            schema = at.toObject();
        }
        return schema;
    }

private:
    void Check(const QJsonValue& value, QJsonObject schema, const QString& where) {
        schema = Resolve(schema);
        if (value.isNull() && schema.value("nullable").toBool()) {
            return;
        }
        if (schema.contains("oneOf")) {
            int fits = 0;
            for (const QJsonValue& option : schema.value("oneOf").toArray()) {
                SchemaCheck inner(m_document);
                fits += inner.Problems(value, option.toObject()).isEmpty() ? 1 : 0;
            }
            if (fits != 1) {
                m_problems << QStringLiteral("%1 fits %2 of oneOf").arg(where).arg(fits);
            }
            return;
        }
        const QString type = schema.value("type").toString();
        const bool typed =
            (type == "object" && value.isObject()) || (type == "array" && value.isArray()) ||
            (type == "string" && value.isString()) || (type == "boolean" && value.isBool()) ||
            (type == "number" && value.isDouble()) ||
            (type == "integer" && value.isDouble() &&
             value.toDouble() == static_cast<double>(value.toInteger())) ||
            type.isEmpty();
        if (!typed) {
            m_problems << QStringLiteral("%1 is not %2").arg(where, type);
            return;
        }
        if (schema.contains("enum") && !schema.value("enum").toArray().contains(value)) {
            m_problems << QStringLiteral("%1 is not one of its enum").arg(where);
        }
        if (schema.contains("minimum") && value.toDouble() < schema.value("minimum").toDouble()) {
            m_problems << QStringLiteral("%1 is under its minimum").arg(where);
        }
        if (schema.contains("maximum") && value.toDouble() > schema.value("maximum").toDouble()) {
            m_problems << QStringLiteral("%1 is over its maximum").arg(where);
        }
        if (schema.contains("maxLength") &&
            value.toString().size() > schema.value("maxLength").toInt()) {
            m_problems << QStringLiteral("%1 is too long").arg(where);
        }
        if (value.isArray()) {
            const QJsonArray items = value.toArray();
            for (qsizetype i = 0; i < items.size(); ++i) {
                Check(items[i], schema.value("items").toObject(),
                      QStringLiteral("%1[%2]").arg(where).arg(i));
            }
        }
        if (value.isObject()) {
            const QJsonObject object = value.toObject();
            const QJsonObject properties = schema.value("properties").toObject();
            for (const QJsonValue& required : schema.value("required").toArray()) {
                if (!object.contains(required.toString())) {
                    m_problems << QStringLiteral("%1 lacks %2").arg(where, required.toString());
                }
            }
            for (auto field = object.begin(); field != object.end(); ++field) {
                if (properties.contains(field.key())) {
                    Check(field.value(), properties.value(field.key()).toObject(),
                          where + '.' + field.key());
                } else if (schema.value("additionalProperties") == QJsonValue(false)) {
                    m_problems << QStringLiteral("%1 has %2, which is not documented")
                                      .arg(where, field.key());
                }
            }
        }
    }

    QJsonObject m_document;
    QStringList m_problems;
};

QByteArray Request(const QByteArray& method, const QByteArray& path, const QByteArray& body,
                   const QByteArray& headers) {
    return method + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers +
           "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// The description as the server serves it.
QJsonObject Description(RemoteFixture& f) {
    RawClient fetch(f.server.Port());
    fetch.Send(RawClient::Get("/api/v1/openapi.json"));
    return fetch.ReplyWithin(5000) && fetch.Status() == 200
               ? QJsonDocument::fromJson(fetch.Body()).object()
               : QJsonObject();
}

// A request, the path the description documents it under, and the status it must get.
struct Case {
    QByteArray method, path, body, headers;
    QString documented;
    int status;
};

// Every route, answered well and refused in each way the description documents.
std::vector<Case> Cases(const QByteArray& secret) {
    const QByteArray token = "Authorization: Bearer " + secret + "\r\n";
    const QByteArray big = "{\"pad\": \"" + QByteArray(5000, ' ') + "\"}";
    return {
        {"GET", "/api/v1/state", {}, token, "/state", 200},
        {"POST", "/api/v1/select", R"({"camera": 2})", token, "/select", 200},
        {"POST", "/api/v1/press", R"({"motion": "right", "hold_ms": 10000})", token, "/press", 200},
        {"POST", "/api/v1/release", {}, token, "/release", 200},
        {"POST", "/api/v1/move", R"({"motion": "zoom-tele"})", token, "/move", 200},
        {"POST", "/api/v1/stop", R"({"camera": 2})", token, "/stop", 200},
        {"POST", "/api/v1/stop", {}, token, "/stop", 200},
        {"POST", "/api/v1/preset", R"({"number": 5, "action": "store"})", token, "/preset", 200},
        {"POST", "/api/v1/aux", R"({"number": 1, "on": true})", token, "/aux", 200},
        {"POST", "/api/v1/aux", R"({"camera": 7, "number": 1, "on": true})", token, "/aux", 422},
        {"POST", "/api/v1/menu", {}, token, "/menu", 200},
        {"POST", "/api/v1/speed", R"({"speed": 40})", token, "/speed", 200},
        {"POST", "/api/v1/tally", R"({"camera": 2, "tally": "preview"})", token, "/tally", 200},
        {"POST", "/api/v1/tally", R"({"camera": 2, "tally": "red"})", token, "/tally", 400},
        {"PUT", "/api/v1/cameras/3/presets", R"({"presets": [{"number": 2, "name": "Altar"}]})",
         token, "/cameras/{camera}/presets", 200},
        {"GET", "/api/v1/cameras/3/presets", {}, token, "/cameras/{camera}/presets", 200},
        {"GET", "/api/v1/cameras/65/presets", {}, token, "/cameras/{camera}/presets", 404},
        {"PUT", "/api/v1/cameras/3/presets", "{}", token, "/cameras/{camera}/presets", 400},
        {"POST", "/api/v1/press", R"({"camera": 1})", token, "/press", 400},
        {"POST", "/api/v1/press", R"({"camera": 65, "motion": "up"})", token, "/press", 404},
        {"GET", "/api/v1/press", {}, token, "/press", 405},
        {"POST", "/api/v1/preset", big, token, "/preset", 413},
        {"POST", "/api/v1/stop", {}, token + "Origin: http://evil.example\r\n", "/stop", 403},
        {"GET", "/api/v1/openapi.json", {}, {}, "/openapi.json", 200},
        {"POST", "/api/v1/openapi.json", {}, {}, "/openapi.json", 405},
        {"GET", "/api/v1/ws", {}, token, "/ws", 400},
        {"GET",
         "/api/v1/ws",
         {},
         token + "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: "
                 "dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 12\r\n",
         "/ws",
         426},
        {"GET", "/api/v1/state", {}, {}, "/state", 401},
    };
}

}  // namespace

class TestRemoteOpenApi : public QObject {
    Q_OBJECT

private slots:
    void every_route_answers_as_described() {
        RemoteFixture f;
        QVERIFY(f.bound);
        const QJsonObject document = Description(f);
        QCOMPARE(document.value("openapi").toString(), QStringLiteral("3.0.3"));
        const QJsonObject paths = document.value("paths").toObject();
        SchemaCheck check(document);

        const std::vector<Case> cases = Cases(f.token.toLatin1());
        std::set<QString> asked;
        for (const Case& asking : cases) {
            RawClient client(f.server.Port());
            client.Send(Request(asking.method, asking.path, asking.body, asking.headers));
            QVERIFY(QTest::qWaitFor(
                [&] {
                    f.clock.Advance(milliseconds(50));
                    return client.ReplyWithin(0);
                },
                5000));
            const QString what = QString::fromLatin1(asking.method + ' ' + asking.path);
            QVERIFY2(client.Status() == asking.status, qPrintable(what));
            const QJsonObject path_item = paths.value(asking.documented).toObject();
            // A method the route does not take is answered as the route's own operation says.
            QJsonObject operation =
                path_item.value(QString::fromLatin1(asking.method).toLower()).toObject();
            if (operation.isEmpty() && asking.status == 405) {
                operation =
                    path_item.value(path_item.keys().contains("get") ? "get" : "post").toObject();
            }
            const QJsonObject response = check.Resolve(operation.value("responses")
                                                           .toObject()
                                                           .value(QString::number(asking.status))
                                                           .toObject());
            QVERIFY2(!response.isEmpty(),
                     qPrintable(what + " answers a status it does not document"));
            const QJsonObject schema = response.value("content")
                                           .toObject()
                                           .value("application/json")
                                           .toObject()
                                           .value("schema")
                                           .toObject();
            const QStringList problems =
                check.Problems(QJsonDocument::fromJson(client.Body()).object(), schema);
            QVERIFY2(problems.isEmpty(), qPrintable(what + ": " + problems.join("; ")));
            if (asking.status != 405) {
                asked.insert(asking.documented + ' ' +
                             QString::fromLatin1(asking.method).toLower());
            }
        }

        // Every documented route was asked.
        for (auto path = paths.begin(); path != paths.end(); ++path) {
            for (const QString& method : path.value().toObject().keys()) {
                if (method != "parameters") {
                    QVERIFY2(asked.contains(path.key() + ' ' + method),
                             qPrintable(path.key() + ' ' + method + " was not asked"));
                }
            }
        }
    }

    void websocket_replies_and_events_are_as_described() {
        RemoteFixture f;
        QVERIFY(f.bound);
        SchemaCheck check(Description(f));
        // The WebSocket's replies and events.
        RawClient socket(f.server.Port());
        socket.Send(RawClient::Upgrade(f.token));
        QVERIFY(socket.ReplyWithin(5000));
        QCOMPARE(socket.Status(), 101);
        const QByteArray commands[] = {
            R"({"id": 1, "command": "press", "camera": 4, "motion": "left-up", "hold_ms": 10000})",
            R"({"id": 2, "command": "select", "camera": 4})",
            R"({"id": 3, "command": "release"})",
            R"({"id": 4, "command": "speed", "speed": 20})",
            R"({"id": 9, "command": "tally", "camera": 3, "tally": "program"})",
            R"({"id": 5, "command": "presets", "camera": 4, "presets": [{"number": 1, "name": "Door"}]})",
            R"({"id": 6, "command": "watch-wire"})",
            R"({"id": 7, "command": "preset", "number": 1})",
            R"({"id": 8, "command": "sideways"})",
        };
        for (const QByteArray& command : commands) {
            socket.Send(RawClient::Frame(1, command));
        }
        QSet<QString> events;
        int replies = 0;
        QVERIFY(QTest::qWaitFor(
            [&] {
                for (const QByteArray& frame : socket.ServerFrames()) {
                    const QJsonObject message = QJsonDocument::fromJson(frame.mid(1)).object();
                    const char* schema = message.contains("event") ? "Event" : "Reply";
                    const QStringList problems = check.Problems(
                        message,
                        QJsonObject{
                            {"$ref", QStringLiteral("#/components/schemas/%1").arg(schema)}});
                    if (!problems.isEmpty()) {
                        qWarning() << frame.mid(1) << problems;
                        return true;
                    }
                    replies += message.contains("id") ? 1 : 0;
                    events.insert(message.value("event").toString());
                }
                return replies == 9 && events.contains("frame");
            },
            5000));
        QCOMPARE(replies, 9);
        QVERIFY(events.contains("motion-started") && events.contains("presets-changed") &&
                events.contains("speed") && events.contains("position") &&
                events.contains("tally"));
    }
};

QTEST_GUILESS_MAIN(TestRemoteOpenApi)
#include "test_remote_openapi.moc"
