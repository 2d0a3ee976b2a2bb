#pragma once
// The spin editor of one model parameter: a whole number 0..100000000 that changes only by its arrows
// and the Up and Down keys, by its increment. Typing, pasting and cutting are refused.

#include <QAbstractSpinBox>
#include <cstdint>

namespace kinora {

class Dialogs;

class SpinEdit : public QAbstractSpinBox {
    Q_OBJECT
public:
    explicit SpinEdit(Dialogs& dialogs, QWidget* parent = nullptr);

    std::int32_t Value() const { return value_; }
    // The text the editor shows, as typed or published; the parameter is taken from it.
    QString ShownText() const;

    // Sets the value as the program does, clamped to the range, without any signal; returns whether
    // the shown text changed, so the caller knows to run the change handler itself.
    bool SetValueQuietly(std::int32_t value);

    std::int32_t Increment() const { return increment_; }
    void SetIncrement(std::int32_t increment) { increment_ = increment; }

    // Outside manual mode the arrows are locked: they answer with the beep and keep the value. (Qt's
    // own read-only flag would silence them.)
    bool ArrowsLocked() const { return arrowsLocked_; }
    void SetArrowsLocked(bool locked) { arrowsLocked_ = locked; }

    // Ends the repetition of a held arrow, as if it had been released.
    void StopRepeat();

    // A held arrow repeats its step first after the pause, then at every interval (milliseconds).
    struct RepeatDelays {
        int pause = 400;
        int interval = 100;
    };
    // Tests run the repetition faster; what the editor's style reports follows.
    void SetRepeatDelays(RepeatDelays delays);

    // One step of the user: value +- increment, clamped; `Stepped` follows when the text changed.
    void stepBy(int steps) override;
    void clear() override {}

signals:
    // The user's step changed the shown value.
    void Stepped();

protected:
    StepEnabled stepEnabled() const override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    class RepeatStyle;

    Dialogs& dialogs_;
    RepeatStyle* style_;
    std::int32_t value_ = 0;
    std::int32_t increment_ = 0;
    bool arrowsLocked_ = false;
};

}  // namespace kinora
