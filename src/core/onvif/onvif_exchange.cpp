#include "onvif/onvif_exchange.h"

QString OnvifResult::Text() const {
    switch (kind) {
        case Kind::Done:
            return QStringLiteral("done");
        case Kind::Refused:
            return QStringLiteral("refused: %1").arg(reason);
        case Kind::TimedOut:
            return QStringLiteral("timed out");
        case Kind::LinkFailed:
            return QStringLiteral("link failed: %1").arg(reason);
    }
    return {};
}
