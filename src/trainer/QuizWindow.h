#pragma once

// What the quiz engine needs of the window that hosts it. The trainer window implements it
// with its controls; tests implement it with plain fields. All texts are Windows-1252 bytes.

#include <string>
#include <vector>

class TVocabulary;

// A colour of the traffic light.
struct LightColour {
    int red;
    int green;
    int blue;
    friend bool operator==(const LightColour &, const LightColour &) = default;
};

inline constexpr LightColour kLightYellow{255, 255, 0};
inline constexpr LightColour kLightGreen{0, 128, 0};
inline constexpr LightColour kLightRed{255, 0, 0};

class QuizWindow {
public:
    virtual ~QuizWindow() = default;

    // The quiz lesson the window owns; it may be replaced between calls.
    virtual const TVocabulary &quizLesson() const = 0;

    // Go button.
    virtual void setGoCaption(const std::string &caption) = 0;
    virtual void setGoEnabled(bool enabled) = 0;

    // Status text: a read-only list of lines.
    virtual bool statusEmpty() const = 0;
    virtual void setStatusText(const std::string &text) = 0;
    virtual void appendStatusLine(const std::string &line) = 0;

    // Word field.
    virtual void setWordText(const std::string &text) = 0;
    virtual std::string wordText() const = 0;
    virtual void setWordReadOnly(bool readOnly) = 0;
    virtual void focusWord() = 0;

    // Meanings field: lines without automatic wrapping.
    virtual void setMeaningLines(const std::vector<std::string> &lines) = 0;
    virtual void clearMeanings() = 0;
    // All lines at once: a judging reads them once, in time that grows with their number.
    virtual std::vector<std::string> meaningLines() const = 0;
    // Deletes that line and every line behind it.
    virtual void deleteMeaningLinesFrom(int index) = 0;
    virtual void setMeaningsReadOnly(bool readOnly) = 0;
    virtual void focusMeanings() = 0;

    // Remark field.
    virtual void setRemarkText(const std::string &text) = 0;

    // Traffic light.
    virtual void setLight(LightColour colour) = 0;

    // The menu items Betrachten1, Vokabeln1 and Info1 together.
    virtual void setQuizMenuEnabled(bool enabled) = 0;
    // The check mark of Betrachten1.
    virtual bool viewMode() const = 0;

    virtual void setTitle(const std::string &title) = 0;

    // Status bar panels: 0 clock, 1 score, 2 remaining.
    virtual void setPanelText(int panel, const std::string &text) = 0;

    // The clock's 1000 ms timer; starting it arms a full interval.
    virtual void startClock() = 0;
    virtual void stopClock() = 0;
    virtual bool clockRunning() const = 0;

    // An information box titled "Information" with one "OK" button; returns when it is closed.
    virtual void showInformation(const std::string &text) = 0;

    // The quiz settings as the settings dialog holds them right now.
    virtual int directionSetting() const = 0; // 0, 1, 2; anything else counts as 2
    virtual int orderSetting() const = 0;     // 0, 1; anything else counts as 0
    virtual bool repeatWrongSetting() const = 0;
    virtual bool remarkAtOnceSetting() const = 0;
};
