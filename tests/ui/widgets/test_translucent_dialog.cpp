// The fading dialog: fade-in when shown, the Shift "+"/"-" opacity keys, the slide at either end.
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include "widgets/translucent_dialog.h"

namespace {

// Drives a dialog through its fade-in, its opacity keys and its slide, and compares the alpha it
// reports with the opacity its window holds. A recording subclass notes both after each fade step,
// so whole sequences can be checked and not just the end value. Most tests first show the dialog
// and wait for the fade to end, since a key step taken earlier is absorbed by the fade. Alpha
// moves in steps of 5 between 50 and 255. The constant bounds each wait for a fade or slide to
// finish.
constexpr int kSettleMs = 10000;

// The offscreen platform cannot show opacity and says so at every step; Qt keeps the value all
// the same, and that value is what these tests read.
QtMessageHandler g_next_handler = nullptr;

// Drops only messages with this prefix and forwards the rest, so that real warnings still show up
// in the test output.
void QuietAboutOffscreenLimits(QtMsgType type, const QMessageLogContext& context,
                               const QString& message) {
    if (message.startsWith(QLatin1String("This plugin does not support"))) {
        return;
    }
    g_next_handler(type, context, message);
}

// Records the alpha after the first fade step and after every later tick, with what the window
// showed at that moment, and every position the window is moved to.
class RecordingTranslucent : public TranslucentDialog {
public:
    using TranslucentDialog::TranslucentDialog;

    QList<int> alphas;
    QList<int> shown_alphas;
    // Starts as true, so a show event that never ran fails the test instead of passing it.
    bool mapped_at_first_step = true;
    double platform_opacity_at_first_step = 0.0;
    QList<QPoint> moves;

protected:
    // The base class takes the first fade step inside its show event, so the values are read after
    // that call and before control returns to Qt, which maps the window later.
    void showEvent(QShowEvent* event) override {
        TranslucentDialog::showEvent(event);
        mapped_at_first_step = windowHandle()->isVisible();
        platform_opacity_at_first_step = windowHandle()->opacity();
        Record();
    }
    void timerEvent(QTimerEvent* event) override {
        // Read before the base call, because the tick that ends the fade clears this state; asking
        // afterwards would lose the final entry. Ticks that come outside a fade are not recorded.
        const bool fading = IsFadingIn();
        TranslucentDialog::timerEvent(event);
        if (fading) {
            Record();
        }
    }
    void moveEvent(QMoveEvent* event) override {
        TranslucentDialog::moveEvent(event);
        moves << pos();
    }

private:
    void Record() {
        alphas << CurrentAlpha();
        // Turns the 0 to 1 opacity back into 255ths; rounding keeps a floating-point error from
        // showing up as one step less.
        shown_alphas << qRound(windowOpacity() * 255.0);
    }
};

// Waits until the window is on screen and its fade-in has ended.
bool ShowAndSettle(TranslucentDialog& dialog) {
    dialog.show();
    // The fade is waited for only once the window is exposed; a timeout in either wait gives
    // false, which callers must check.
    return QTest::qWaitForWindowExposed(&dialog) &&
           QTest::qWaitFor([&] { return !dialog.IsFadingIn(); }, kSettleMs);
}

// Sends the key to the window and not to a chosen widget, so Qt's own focus handling picks the
// receiver. The window must have been shown before, as it has no window handle until then.
void Type(QWidget& window, Qt::Key key, const QString& text, Qt::KeyboardModifiers modifiers) {
    QTest::sendKeyEvent(QTest::Click, window.windowHandle(), key, text, modifiers);
}

void TypeShiftMinus(QWidget& window) {
    Type(window, Qt::Key_Minus, "-", Qt::ShiftModifier);
}
void TypeShiftPlus(QWidget& window) {
    Type(window, Qt::Key_Plus, "+", Qt::ShiftModifier);
}

bool ShowsAlpha(const TranslucentDialog& dialog, int alpha) {
    // Both must agree: the dialog's own number and the opacity set on the window. The fuzzy
    // comparison is relative and unsuitable for zero, which does not matter here as the alphas
    // tested are 50 or more.
    return dialog.CurrentAlpha() == alpha && qFuzzyCompare(dialog.windowOpacity(), alpha / 255.0);
}

enum class Focused { PlainEdit, DigitsOnlyEdit, PushButton, Nothing };

// A dialog with a plain field, a digits-only field and a push button. It starts one step below
// its target, as an owner may set it, so that its fade-in is a single step.
struct KeyedDialog {
    explicit KeyedDialog(std::uint8_t target) : dialog(target) {
        // With a target of 220 the dialog starts at 215, and showing it brings it to 220 at once.
        // The target must be at least 5, or the cast would wrap around.
        dialog.SetCurrentAlpha(static_cast<std::uint8_t>(target - 5));
        auto* layout = new QVBoxLayout(&dialog);
        plain = new QLineEdit(&dialog);
        digits = new QLineEdit(&dialog);
        // The pattern accepts digits or nothing, so a typed "+" or "-" never enters this field.
        digits->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), digits));
        button = new QPushButton(QStringLiteral("Key"), &dialog);
        layout->addWidget(plain);
        layout->addWidget(digits);
        layout->addWidget(button);
    }

    void Focus(Focused which) {
        switch (which) {
            case Focused::PlainEdit:
                plain->setFocus();
                break;
            case Focused::DigitsOnlyEdit:
                digits->setFocus();
                break;
            case Focused::PushButton:
                button->setFocus();
                break;
            case Focused::Nothing:
                // Showing the dialog may have given a child the focus, so it is taken away here;
                // the pointer is null when no child had it.
                if (QWidget* focus = dialog.focusWidget()) {
                    focus->clearFocus();
                }
                break;
        }
    }

    // Declared before the pointers because the widgets are its children: the dialog deletes them,
    // and the pointers own nothing.
    RecordingTranslucent dialog;
    QLineEdit* plain = nullptr;
    QLineEdit* digits = nullptr;
    QPushButton* button = nullptr;
};

}  // namespace

class TestTranslucentDialog : public QObject {
    Q_OBJECT

private slots:
    // Keeps the handler that was replaced, which the filter needs for everything it passes on.
    // QTest runs this slot before the other tests.
    void initTestCase() { g_next_handler = qInstallMessageHandler(QuietAboutOffscreenLimits); }

    void fade_in_rises_by_five_to_the_target_data() {
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("final_alpha");
        QTest::newRow("220") << 220 << 220;
        // From 250 the fade is still below 253, so it takes one more whole step and ends at 255.
        QTest::newRow("253 rounds up to 255") << 253 << 255;
        QTest::newRow("255") << 255 << 255;
        // The fade starts at 50 and its first step already gives 55, past the target of 51.
        QTest::newRow("51 ends at the first step") << 51 << 55;
        QTest::newRow("50 is raised to 55") << 50 << 55;
        QTest::newRow("0 is raised to 55") << 0 << 55;
    }
    void fade_in_rises_by_five_to_the_target() {
        QFETCH(int, target);
        QFETCH(int, final_alpha);
        RecordingTranslucent dialog(static_cast<std::uint8_t>(target));
        // Before it is shown the dialog is at 50, whatever its target.
        QCOMPARE(dialog.CurrentAlpha(), 50);
        QVERIFY(ShowAndSettle(dialog));

        // The first step is applied before the platform window is mapped.
        QVERIFY(!dialog.mapped_at_first_step);
        // The platform window already holds 55 at this point, so it does not appear at full
        // opacity first.
        QCOMPARE(qRound(dialog.platform_opacity_at_first_step * 255.0), 55);

        QList<int> expected;
        // For a target of 51 this gives 55 alone, and with the repeated last value the expected
        // list is 55, 55.
        for (int alpha = 55; alpha <= final_alpha; alpha += 5) {
            expected << alpha;
        }
        expected << final_alpha;  // the tick that finds the target reached stops the timer
        QCOMPARE(dialog.alphas, expected);
        QCOMPARE(dialog.shown_alphas, expected);
        QVERIFY(ShowsAlpha(dialog, final_alpha));
    }

    void step_during_fade_in_is_taken_up_by_the_fade() {
        RecordingTranslucent dialog(80);
        dialog.show();
        QCOMPARE(dialog.CurrentAlpha(), 55);
        dialog.StepAlphaDown();
        QVERIFY(ShowsAlpha(dialog, 50));
        QVERIFY(dialog.IsFadingIn());
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.IsFadingIn(), kSettleMs);
        // The first 55 comes from showing. The step down to 50 is not recorded, and the next tick
        // brings 55 again, so the fade only takes one tick longer to reach 80.
        QCOMPARE(dialog.alphas, (QList<int>{55, 55, 60, 65, 70, 75, 80, 80}));
        QVERIFY(ShowsAlpha(dialog, 80));
    }

    void settled_alpha_is_the_target_until_the_fade_is_over_data() {
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("steps_down_while_fading");
        QTest::addColumn<int>("steps_down_after");
        QTest::addColumn<int>("while_fading");
        QTest::addColumn<int>("settled");
        QTest::newRow("the target") << 150 << 0 << 0 << 150 << 150;
        QTest::newRow("a step during the fade is taken up") << 150 << 1 << 0 << 150 << 150;
        QTest::newRow("steps after the fade count") << 150 << 0 << 2 << 150 << 140;
        QTest::newRow("a low target as raised") << 20 << 0 << 0 << 55 << 55;
        // Until the fade ends the target itself, 222, is reported; the steps go 215, 220, 225, so
        // the alpha settles at 225.
        QTest::newRow("the fade's last step rounds up") << 222 << 0 << 0 << 222 << 225;
    }

    // What a window closed at any moment keeps for the next start: never a half-faded alpha.
    void settled_alpha_is_the_target_until_the_fade_is_over() {
        QFETCH(int, target);
        QFETCH(int, steps_down_while_fading);
        QFETCH(int, steps_down_after);
        QFETCH(int, while_fading);
        QFETCH(int, settled);
        RecordingTranslucent dialog(static_cast<std::uint8_t>(target));
        // Asked before the first show, so the answer comes from the target and not from the
        // current 50.
        QCOMPARE(int(dialog.SettledAlpha()), while_fading);
        dialog.show();
        QVERIFY(dialog.IsFadingIn());
        for (int step = 0; step < steps_down_while_fading; ++step) {
            dialog.StepAlphaDown();
        }
        QCOMPARE(int(dialog.SettledAlpha()), while_fading);
        // Closed half faded in, as Escape would.
        dialog.hide();
        QCOMPARE(int(dialog.SettledAlpha()), while_fading);
        // Shown again after being hidden half way, the dialog must still reach its target.
        QVERIFY(ShowAndSettle(dialog));
        for (int step = 0; step < steps_down_after; ++step) {
            dialog.StepAlphaDown();
        }
        QCOMPARE(int(dialog.SettledAlpha()), settled);
        // Once the fade is over the two values are the same, also after further steps.
        QCOMPARE(dialog.SettledAlpha(), dialog.CurrentAlpha());
    }

    void shift_plus_and_minus_step_the_opacity_data() {
        QTest::addColumn<Focused>("focused");
        QTest::addColumn<QString>("plain_text");
        QTest::addColumn<QString>("digits_text");
        // The keys sent are minus, minus, plus: the field receives all three and the opacity still
        // steps on each.
        QTest::newRow("plain field gets the characters") << Focused::PlainEdit << "--+"
                                                         << "";
        QTest::newRow("digits-only field refuses them") << Focused::DigitsOnlyEdit << ""
                                                        << "";
        QTest::newRow("button passes them up to the dialog") << Focused::PushButton << ""
                                                             << "";
        QTest::newRow("nothing focused") << Focused::Nothing << ""
                                         << "";
    }
    void shift_plus_and_minus_step_the_opacity() {
        QFETCH(Focused, focused);
        QFETCH(QString, plain_text);
        QFETCH(QString, digits_text);
        KeyedDialog keyed(220);
        QVERIFY(ShowAndSettle(keyed.dialog));
        // Focus is set after showing, since showing may move it. The target of 220 then gives 215,
        // 210 and 215.
        keyed.Focus(focused);

        TypeShiftMinus(keyed.dialog);
        QVERIFY(ShowsAlpha(keyed.dialog, 215));
        TypeShiftMinus(keyed.dialog);
        QVERIFY(ShowsAlpha(keyed.dialog, 210));
        TypeShiftPlus(keyed.dialog);
        QVERIFY(ShowsAlpha(keyed.dialog, 215));
        QCOMPARE(keyed.plain->text(), plain_text);
        QCOMPARE(keyed.digits->text(), digits_text);
    }

    void only_the_characters_with_shift_step_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<int>("alpha");
        const Qt::KeyboardModifiers none;
        const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
        const Qt::KeyboardModifiers keypad_shift = Qt::ShiftModifier | Qt::KeypadModifier;
        QTest::newRow("minus without shift") << int(Qt::Key_Minus) << "-" << none << 220;
        QTest::newRow("plus without shift") << int(Qt::Key_Plus) << "+" << none << 220;
        // Some keyboard layouts turn Shift and minus into an underscore; that character is typed
        // as usual and does not step.
        QTest::newRow("shift minus giving underscore")
            << int(Qt::Key_Underscore) << "_" << shift << 220;
        QTest::newRow("keypad minus with shift")
            << int(Qt::Key_Minus) << "-" << keypad_shift << 215;
        // A step up may pass the dialog's target: 220 becomes 225.
        QTest::newRow("keypad plus with shift") << int(Qt::Key_Plus) << "+" << keypad_shift << 225;
        QTest::newRow("another character with shift") << int(Qt::Key_A) << "A" << shift << 220;
    }
    void only_the_characters_with_shift_step() {
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(int, alpha);
        KeyedDialog keyed(220);
        QVERIFY(ShowAndSettle(keyed.dialog));
        keyed.Focus(Focused::PlainEdit);

        Type(keyed.dialog, static_cast<Qt::Key>(key), text, modifiers);
        QVERIFY(ShowsAlpha(keyed.dialog, alpha));
        // The field gets the character whether or not it also stepped the opacity.
        QCOMPARE(keyed.plain->text(), text);
    }

    void keys_typed_in_another_window_do_nothing() {
        KeyedDialog keyed(220);
        QVERIFY(ShowAndSettle(keyed.dialog));
        QLineEdit other;
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        // The keys go to this window's own handle, so the dialog must neither see them nor change
        // its alpha.
        other.setFocus();

        TypeShiftMinus(other);
        TypeShiftPlus(other);
        QCOMPARE(other.text(), QStringLiteral("-+"));
        QVERIFY(ShowsAlpha(keyed.dialog, 220));
    }

    void at_either_end_the_window_slides_back_into_place_data() {
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("minus");
        QTest::addColumn<int>("end_alpha");
        // The target of 0 is raised to 55, so the dialog settles there and one press brings it to
        // 50.
        QTest::newRow("lowest, shift minus") << 0 << 50 << true << 50;
        // Showing already brings 250 to 255, so no press is needed to reach the end.
        QTest::newRow("highest, shift plus") << 255 << 250 << false << 255;
    }
    void at_either_end_the_window_slides_back_into_place() {
        QFETCH(int, target);
        QFETCH(int, start);
        QFETCH(bool, minus);
        QFETCH(int, end_alpha);
        RecordingTranslucent dialog(static_cast<std::uint8_t>(target));
        dialog.SetCurrentAlpha(static_cast<std::uint8_t>(start));
        dialog.resize(120, 80);
        dialog.move(300, 200);
        QVERIFY(ShowAndSettle(dialog));
        const auto step = [&] { minus ? TypeShiftMinus(dialog) : TypeShiftPlus(dialog); };
        QSignalSpy slides(&dialog, &TranslucentDialog::SlideRequested);
        // At most 41 steps span the range; a stuck alpha fails here instead of looping on.
        for (int steps = 0; steps < 41 && dialog.CurrentAlpha() != end_alpha; ++steps) {
            step();
        }
        QCOMPARE(int(dialog.CurrentAlpha()), end_alpha);
        // Presses that still change the alpha must not ask for a slide.
        QCOMPARE(slides.count(), 0);
        const QPoint home = dialog.pos();
        // Forgets the moves made while placing and showing the window, so the first entry left is
        // the start of the slide.
        dialog.moves.clear();

        // A second press while the first slide runs must not leave the window displaced.
        step();
        step();
        QCOMPARE(slides.count(), 2);
        QVERIFY(ShowsAlpha(dialog, end_alpha));
        QTRY_COMPARE_WITH_TIMEOUT(dialog.pos(), home, kSettleMs);
        // A window that never moved would pass the position check above, so the recorded moves
        // must show that it did.
        QVERIFY(!dialog.moves.isEmpty());
        // The slide starts one window width to the left: with home at x 300 and a width of 120,
        // that is 180.
        QCOMPARE(dialog.moves.front(), home - QPoint(dialog.width(), 0));
        // The slide is purely horizontal and may not overshoot home to the right, even with the
        // second press during the first slide.
        for (const QPoint& at : std::as_const(dialog.moves)) {
            QCOMPARE(at.y(), home.y());
            QVERIFY(at.x() <= home.x());
        }
    }
};

QTEST_MAIN(TestTranslucentDialog)
#include "test_translucent_dialog.moc"
