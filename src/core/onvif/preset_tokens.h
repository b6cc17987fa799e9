#pragma once

#include <map>
#include <vector>

#include <QString>

#include "onvif/ptz_replies.h"

// The keypad's preset numbers and the camera's preset tokens, for one camera: ONVIF presets are
// tokens the camera makes, and a preset stored by number is named "N".
class PresetTokens {
public:
    // Takes every preset whose name is a number 1..255 from the camera's list; the tokens kept
    // from the keypad's own stores win over the list (some cameras list a new preset only after a
    // restart).
    void Learn(const std::vector<OnvifPreset>& presets);
    void Keep(int number, const QString& token) { m_tokens[number] = token; }
    void Forget(int number) { m_tokens.erase(number); }
    // Empty when the number has no token.
    QString TokenFor(int number) const;

private:
    std::map<int, QString> m_tokens;
};
