// The icon key: press reports and ends from real mouse and key input, hover, and its painted face.
#include <optional>
#include <utility>

#include <QApplication>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStyleOption>
#include <QTest>
#include <QWindow>

#include "widgets/icon_button.h"
#include "widgets/icon_catalog.h"
#include "widgets/icon_loader.h"

namespace {

constexpr int kHotIcon = 175;     // red left arrow
constexpr int kNormalIcon = 169;  // green left arrow
constexpr int kMissingIcon = 1;
const QColor kFace(0x30, 0x60, 0x90);

// The keys these tests press by caption, and the motion the keypad gives each; other captions
// (Exit) hold none.
std::optional<Motion> MotionOfCaption(const QString& caption) {
    const std::pair<const char*, Motion> keys[] = {
        {"Left", Motion::Left},          {"Right", Motion::Right},   {"Up", Motion::Up},
        {"Down", Motion::Down},          {"LeftUp", Motion::LeftUp}, {"ZoomTele", Motion::ZoomTele},
        {"FocusNear", Motion::FocusNear}};
    for (const auto& [name, motion] : keys) {
        if (caption == QLatin1String(name)) {
            return motion;
        }
    }
    return std::nullopt;
}

// A window with one key at (20, 20) over a plain background, and another button to take the
// focus; what the key reports is recorded from the start. The key is painted for the first time
// when the window is shown.
struct KeyWindow {
    explicit KeyWindow(const QString& caption, QSize key_size = {40, 40})
        : key(new IconButton(caption, &window)),
          reports(key, &IconButton::PressReported),
          ends(key, &IconButton::PressEnded),
          taps(key, &IconButton::TapReported),
          clicks(key, &QAbstractButton::clicked) {
        window.resize(200, 120);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, kFace);
        window.setPalette(palette);
        key->setGeometry(QRect(QPoint(20, 20), key_size));
        key->SetIcons(kHotIcon, kNormalIcon);
        if (const std::optional<Motion> motion = MotionOfCaption(caption)) {
            key->SetMotion(*motion);
        }
        other = new QPushButton(QStringLiteral("Other"), &window);
        other->setGeometry(120, 70, 60, 30);
    }

    // The key starts without the focus, which would otherwise go to it as the first control,
    // and without the pointer, which an earlier window may have left where the key now is.
    bool Show() {
        window.show();
        if (!QTest::qWaitForWindowActive(&window)) {
            return false;
        }
        other->setFocus();
        MoveTo(OffKey());
        return other->hasFocus() && !key->underMouse();
    }

    QWindow* Handle() const { return window.windowHandle(); }
    QPoint OnKey() const { return key->geometry().center(); }
    QPoint OffKey() const { return {110, 10}; }

    // A test that fails while the button is held must not leave it held for the next one.
    ~KeyWindow() {
        if (held) {
            Release(OffKey());
        }
    }

    void Press(QPoint at) {
        QTest::mousePress(Handle(), Qt::LeftButton, {}, at);
        held = true;
    }
    void MoveTo(QPoint at) { QTest::mouseMove(Handle(), at); }
    void Release(QPoint at) {
        QTest::mouseRelease(Handle(), Qt::LeftButton, {}, at);
        held = false;
    }

    QWidget window;
    IconButton* key;
    QSignalSpy reports;  // the motion code of each press
    QSignalSpy ends;
    QSignalSpy taps;
    QSignalSpy clicks;
    QPushButton* other = nullptr;
    bool held = false;
};

// What the key shows: the face colour with the given picture at the given place.
QImage Expected(QSize size, const QPixmap& icon, QPoint at) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(kFace);
    QPainter painter(&image);
    painter.drawPixmap(at, icon);
    return image;
}

QImage Shot(QWidget& widget) {
    return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Each report as the motion the key holds ("left", "zoom-tele" ...), or "none" for a key that
// holds none.
QStringList Reports(const QSignalSpy& spy, const IconButton& key) {
    const std::optional<Motion> motion = key.HeldMotion();
    return QStringList(spy.count(), QString::fromLatin1(motion ? MotionName(*motion) : "none"));
}

}  // namespace

class TestIconButton : public QObject {
    Q_OBJECT

private slots:
    void press_reports_once_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("motion");
        QTest::newRow("Left") << "Left"
                              << "left";
        QTest::newRow("ZoomTele") << "ZoomTele"
                                  << "zoom-tele";
        QTest::newRow("FocusNear") << "FocusNear"
                                   << "focus-near";
        QTest::newRow("Выход") << "Выход"
                               << "none";
    }
    void press_reports_once() {
        QFETCH(QString, caption);
        QFETCH(QString, motion);
        KeyWindow fixture(caption);
        QVERIFY(fixture.Show());

        fixture.Press(fixture.OnKey());
        QVERIFY(fixture.key->isDown());
        QCOMPARE(Reports(fixture.reports, *fixture.key), QStringList{motion});
        // Drawing the held key again reports nothing more.
        fixture.key->repaint();
        fixture.key->grab();
        fixture.window.grab();
        QCoreApplication::processEvents();
        QCOMPARE(fixture.reports.count(), 1);
        QCOMPARE(fixture.ends.count(), 0);

        fixture.Release(fixture.OnKey());
        QCOMPARE(fixture.reports.count(), 1);
        QCOMPARE(fixture.ends.count(), 1);
        QCOMPARE(fixture.clicks.count(), 1);
        QVERIFY(fixture.key->IsPointerOver());
        fixture.key->repaint();
        QCOMPARE(fixture.reports.count(), 1);
    }

    // The report sends the camera's frame; painting the pressed face must not hold it up, so the
    // key reports first and is painted pressed right after.
    void a_press_is_reported_before_the_key_is_painted_pressed() {
        class PaintLoggingKey : public IconButton {
        public:
            using IconButton::IconButton;
            QStringList* log = nullptr;

        protected:
            void paintEvent(QPaintEvent* event) override {
                if (isDown()) {
                    *log << QStringLiteral("painted pressed");
                }
                IconButton::paintEvent(event);
            }
        };
        QWidget window;
        window.resize(100, 100);
        auto* key = new PaintLoggingKey(QStringLiteral("Left"), &window);
        key->setGeometry(20, 20, 40, 40);
        QStringList log;
        key->log = &log;
        connect(key, &IconButton::PressReported, [&log] { log << QStringLiteral("reported"); });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QTest::mousePress(key, Qt::LeftButton);
        // A failing check must not leave the button held for the next test.
        const auto release = qScopeGuard([key] { QTest::mouseRelease(key, Qt::LeftButton); });
        QCOMPARE(log, QStringList{"reported"});
        QTRY_COMPARE(log, QStringList({"reported", "painted pressed"}));
    }

    void dragging_off_and_back_reports_again_and_release_away_ends_without_click() {
        KeyWindow fixture(QStringLiteral("Right"));
        QVERIFY(fixture.Show());

        fixture.MoveTo(fixture.OnKey());
        QVERIFY(fixture.key->IsPointerOver());
        fixture.Press(fixture.OnKey());
        fixture.MoveTo(fixture.OffKey());
        QVERIFY(!fixture.key->isDown());
        QVERIFY(!fixture.key->IsPointerOver());
        QCOMPARE(fixture.reports.count(), 1);
        fixture.MoveTo(fixture.OnKey());
        QVERIFY(fixture.key->isDown());
        QCOMPARE(Reports(fixture.reports, *fixture.key), (QStringList{"right", "right"}));
        fixture.MoveTo(fixture.OffKey());
        QCOMPARE(fixture.ends.count(), 0);

        fixture.Release(fixture.OffKey());
        QCOMPARE(fixture.ends.count(), 1);
        QCOMPARE(fixture.clicks.count(), 0);
        QCOMPARE(fixture.reports.count(), 2);
    }

    void space_bar_presses_and_clicks_a_focused_key() {
        KeyWindow fixture(QStringLiteral("Up"));
        QVERIFY(fixture.Show());
        fixture.key->setFocus();
        QTRY_VERIFY(fixture.key->hasFocus());

        QTest::keyPress(fixture.Handle(), Qt::Key_Space);
        QVERIFY(fixture.key->isDown());
        QCOMPARE(Reports(fixture.reports, *fixture.key), (QStringList{"up"}));
        QCOMPARE(fixture.clicks.count(), 0);
        QTest::keyRelease(fixture.Handle(), Qt::Key_Space);
        QCOMPARE(fixture.clicks.count(), 1);
        QCOMPARE(fixture.ends.count(), 1);
        QCOMPARE(fixture.reports.count(), 1);
    }

    // Enter cannot be held like Space: on a motion key it is one whole press, a tap that holds
    // its own end, so no motion is ever left without a release.
    void enter_on_a_motion_key_is_a_whole_press_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
    }
    void enter_on_a_motion_key_is_a_whole_press() {
        QFETCH(int, key);
        KeyWindow fixture(QStringLiteral("Up"));
        QVERIFY(fixture.Show());
        fixture.key->setFocus();
        QTRY_VERIFY(fixture.key->hasFocus());

        QTest::keyPress(fixture.Handle(), static_cast<Qt::Key>(key));
        QCOMPARE(fixture.taps.count(), 1);
        QVERIFY(!fixture.key->isDown());
        QTest::keyRelease(fixture.Handle(), static_cast<Qt::Key>(key));
        QCOMPARE(fixture.taps.count(), 1);
        QCOMPARE(fixture.reports.count(), 0);
        QCOMPARE(fixture.ends.count(), 0);
        QVERIFY(!fixture.key->autoDefault());
    }

    void double_click_gives_two_presses_and_two_clicks() {
        KeyWindow fixture(QStringLiteral("Down"));
        QVERIFY(fixture.Show());

        QTest::mouseDClick(fixture.Handle(), Qt::LeftButton, {}, fixture.OnKey());
        QCOMPARE(Reports(fixture.reports, *fixture.key), (QStringList{"down", "down"}));
        QCOMPARE(fixture.clicks.count(), 2);
        QCOMPARE(fixture.ends.count(), 2);
    }

    void focus_lost_while_held_ends_the_press() {
        KeyWindow fixture(QStringLiteral("LeftUp"));
        QVERIFY(fixture.Show());

        fixture.Press(fixture.OnKey());
        QVERIFY(fixture.key->hasFocus());
        fixture.other->setFocus();
        QCOMPARE(fixture.ends.count(), 1);
        QVERIFY(!fixture.key->isDown());

        // Still held, the pointer moving on the key presses it again, and that press ends too.
        fixture.MoveTo(fixture.OnKey() + QPoint(1, 1));
        QVERIFY(fixture.key->isDown());
        QCOMPARE(fixture.reports.count(), 2);
        fixture.Release(fixture.OnKey());
        QCOMPARE(fixture.ends.count(), 2);
        QCOMPARE(fixture.clicks.count(), 1);
    }

    void hover_lights_a_flat_key_only_in_an_active_window_data() {
        QTest::addColumn<bool>("flat");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("lit");
        QTest::newRow("flat, active window") << true << true << true;
        QTest::newRow("flat, no active window") << true << false << false;
        QTest::newRow("raised") << false << true << false;
    }
    void hover_lights_a_flat_key_only_in_an_active_window() {
        QFETCH(bool, flat);
        QFETCH(bool, active);
        QFETCH(bool, lit);
        KeyWindow fixture(QStringLiteral("Left"));
        fixture.key->SetFlatStyle(flat);
        QVERIFY(fixture.Show());
        if (!active) {
            QApplication::setActiveWindow(nullptr);
            QTRY_VERIFY(QApplication::activeWindow() == nullptr);
        }

        fixture.MoveTo(fixture.OnKey());
        QCOMPARE(fixture.key->IsPointerOver(), lit);
        fixture.MoveTo(fixture.OffKey());
        QVERIFY(!fixture.key->IsPointerOver());
    }

    void focus_lost_while_hovered_returns_to_the_normal_icon() {
        KeyWindow fixture(QStringLiteral("Left"));
        QVERIFY(fixture.Show());
        fixture.key->setFocus();
        fixture.MoveTo(fixture.OnKey());
        QVERIFY(fixture.key->IsPointerOver());
        fixture.other->setFocus();
        QVERIFY(!fixture.key->IsPointerOver());
        QCOMPARE(Shot(*fixture.key), Expected({40, 40}, LoadIcon(kNormalIcon), {4, 4}));
    }

    void icon_choice_and_placement_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("hot_id");
        QTest::addColumn<int>("shown_id");
        QTest::addColumn<QPoint>("at");
        QTest::newRow("at rest") << QSize(40, 40) << "rest" << kHotIcon << kNormalIcon
                                 << QPoint(4, 4);
        QTest::newRow("hovered") << QSize(40, 40) << "hovered" << kHotIcon << kHotIcon
                                 << QPoint(4, 4);
        QTest::newRow("pressed") << QSize(40, 40) << "pressed" << kHotIcon << kHotIcon
                                 << QPoint(5, 5);
        QTest::newRow("odd size") << QSize(41, 37) << "rest" << kHotIcon << kNormalIcon
                                  << QPoint(4, 2);
        // (20 - 32) / 2 = -6 and (27 - 32) / 2 = -2: truncated toward zero, not floored.
        QTest::newRow("smaller than the icon")
            << QSize(20, 27) << "rest" << kHotIcon << kNormalIcon << QPoint(-6, -2);
        QTest::newRow("smaller than the icon, pressed")
            << QSize(20, 27) << "pressed" << kHotIcon << kHotIcon << QPoint(-5, -1);
        QTest::newRow("no hot icon draws nothing")
            << QSize(40, 40) << "rest" << kMissingIcon << 0 << QPoint();
        QTest::newRow("no hot icon, pressed")
            << QSize(40, 40) << "pressed" << kMissingIcon << 0 << QPoint();
    }
    void icon_choice_and_placement() {
        QFETCH(QSize, size);
        QFETCH(QString, state);
        QFETCH(int, hot_id);
        QFETCH(int, shown_id);
        QFETCH(QPoint, at);
        KeyWindow fixture(QStringLiteral("Left"), size);
        fixture.key->SetIcons(hot_id, kNormalIcon);
        QVERIFY(fixture.Show());
        if (state == QLatin1String("hovered")) {
            fixture.MoveTo(fixture.OnKey());
        } else if (state == QLatin1String("pressed")) {
            fixture.key->setDown(true);
        }
        QCOMPARE(Shot(*fixture.key), Expected(size, LoadIcon(shown_id), at));
    }

    // Every resource id the windows name has its picture, at the size the keys are laid out for.
    void every_icon_loads() {
        for (const IconEntry& entry : kIconCatalog) {
            const QPixmap icon = LoadIcon(entry.resource_id);
            QVERIFY2(!icon.isNull(), entry.path);
            QCOMPARE(icon.size(), QSize(32, 32));
            QVERIFY2(icon.toImage().pixelColor(16, 16).isValid(), entry.path);
        }
        QVERIFY(LoadIcon(kMissingIcon).isNull());
    }

    void disabled_key_shows_the_disabled_look_of_its_icon() {
        KeyWindow fixture(QStringLiteral("Left"));
        QVERIFY(fixture.Show());
        const QImage enabled = Shot(*fixture.key);
        fixture.key->setEnabled(false);
        QStyleOption option;
        option.initFrom(fixture.key);
        const QPixmap disabled = fixture.key->style()->generatedIconPixmap(
            QIcon::Disabled, LoadIcon(kNormalIcon), &option);
        const QImage shown = Shot(*fixture.key);
        QVERIFY(shown != enabled);
        QCOMPARE(shown, Expected({40, 40}, disabled, {4, 4}));
    }

    void raised_edges_data() {
        QTest::addColumn<bool>("focused");
        QTest::addColumn<bool>("is_default");
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<int>("inset");
        QTest::newRow("at rest") << false << false << false << 0;
        QTest::newRow("default button") << false << true << false << 1;
        QTest::newRow("focused") << true << false << false << 1;
        QTest::newRow("pressed") << false << false << true << 0;
        QTest::newRow("pressed default button") << false << true << true << 1;
    }
    void raised_edges() {
        QFETCH(bool, focused);
        QFETCH(bool, is_default);
        QFETCH(bool, pressed);
        QFETCH(int, inset);
        const QColor light(Qt::white);
        const QColor midlight(Qt::yellow);
        const QColor shadow(Qt::black);
        const QColor dark(Qt::red);
        KeyWindow fixture(QStringLiteral("Exit"), {40, 30});
        fixture.key->SetIcons(kMissingIcon, kMissingIcon);
        QPalette palette = fixture.key->palette();
        palette.setColor(QPalette::Light, light);
        palette.setColor(QPalette::Midlight, midlight);
        palette.setColor(QPalette::Shadow, shadow);
        palette.setColor(QPalette::Dark, dark);
        fixture.key->setPalette(palette);
        fixture.key->SetFlatStyle(false);
        fixture.key->setDefault(is_default);
        QVERIFY(fixture.Show());
        if (focused) {
            fixture.key->setFocus();
            QTRY_VERIFY(fixture.key->hasFocus());
        }
        fixture.key->setDown(pressed);
        const QImage shot = Shot(*fixture.key);
        const auto at = [&](int x, int y) { return shot.pixelColor(x, y); };

        // The edges lie one pixel in when the key is the default or has the focus; the face
        // shows through around them and inside (where a focused key has its focus rectangle).
        const QPoint top_left(inset, inset);
        const QPoint bottom_right(39 - inset, 29 - inset);
        if (inset > 0) {
            QCOMPARE(at(0, 0), kFace);
            QCOMPARE(at(39, 29), kFace);
        }
        if (!focused) {
            QCOMPARE(at(20, 15), kFace);
        }
        if (pressed) {
            // Pressed: one dark frame all round.
            QCOMPARE(at(top_left.x(), top_left.y()), dark);
            QCOMPARE(at(bottom_right.x(), bottom_right.y()), dark);
            return;
        }
        // Raised: lit from the top left, in shadow at the bottom right.
        QCOMPARE(at(top_left.x(), top_left.y()), light);
        QCOMPARE(at(top_left.x() + 1, top_left.y() + 1), midlight);
        QCOMPARE(at(bottom_right.x(), bottom_right.y()), shadow);
        QCOMPARE(at(bottom_right.x() - 1, bottom_right.y() - 1), dark);
    }

    // The focus shows on a flat key too: the operator must see which key Space or Enter works.
    void flat_key_has_no_edges_and_shows_the_focus() {
        KeyWindow fixture(QStringLiteral("Left"));
        fixture.key->SetIcons(kMissingIcon, kMissingIcon);
        QVERIFY(fixture.Show());
        const QImage blank = Expected({40, 40}, QPixmap(), {});
        QCOMPARE(Shot(*fixture.key), blank);
        fixture.key->setDown(true);
        QCOMPARE(Shot(*fixture.key), blank);
        fixture.key->setDown(false);
        fixture.key->setFocus();
        QTRY_VERIFY(fixture.key->hasFocus());
        QVERIFY(Shot(*fixture.key) != blank);
    }

    void raised_key_draws_a_focus_rectangle_inside_its_edges() {
        KeyWindow fixture(QStringLiteral("Exit"));
        fixture.key->SetIcons(kMissingIcon, kMissingIcon);
        fixture.key->SetFlatStyle(false);
        fixture.key->setDefault(true);
        QVERIFY(fixture.Show());
        const QImage unfocused = Shot(*fixture.key);
        fixture.key->setFocus();
        QTRY_VERIFY(fixture.key->hasFocus());
        const QImage focused = Shot(*fixture.key);

        // Both have their edges one pixel in; only the focus rectangle differs, 3 px further in.
        const QRect focus_area = fixture.key->rect().adjusted(4, 4, -4, -4);
        bool differs = false;
        for (int y = 0; y < focused.height(); ++y) {
            for (int x = 0; x < focused.width(); ++x) {
                if (focused.pixel(x, y) != unfocused.pixel(x, y)) {
                    QVERIFY2(focus_area.contains(x, y),
                             qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
                    differs = true;
                }
            }
        }
        QVERIFY(differs);
    }

    void face_keeps_the_first_copy_of_the_parent_background() {
        // A parent whose left half and right half differ, one key over each.
        class Halves : public QWidget {
        public:
            QColor left = Qt::darkGreen;
            QColor right = Qt::darkMagenta;

        protected:
            void paintEvent(QPaintEvent*) override {
                QPainter painter(this);
                painter.fillRect(0, 0, width() / 2, height(), left);
                painter.fillRect(width() / 2, 0, width() - width() / 2, height(), right);
            }
        };
        Halves parent;
        parent.resize(200, 100);
        auto* left_key = new IconButton(QStringLiteral("Left"), &parent);
        left_key->setGeometry(20, 20, 40, 40);
        auto* right_key = new IconButton(QStringLiteral("Right"), &parent);
        right_key->setGeometry(140, 20, 40, 40);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));

        const QImage left_before = Shot(*left_key);
        const QImage right_before = Shot(*right_key);
        QCOMPARE(left_before.pixelColor(0, 0), QColor(Qt::darkGreen));
        QCOMPARE(left_before.pixelColor(39, 39), QColor(Qt::darkGreen));
        QCOMPARE(right_before.pixelColor(0, 0), QColor(Qt::darkMagenta));

        parent.left = Qt::yellow;
        parent.right = Qt::cyan;
        parent.update();
        QTRY_COMPARE(Shot(parent).pixelColor(5, 5), QColor(Qt::yellow));
        QCOMPARE(Shot(*left_key), left_before);
        QCOMPARE(Shot(*right_key), right_before);
    }
};

QTEST_MAIN(TestIconButton)
#include "test_icon_button.moc"
