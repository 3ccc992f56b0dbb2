#pragma once
// The progress sink of long jobs, implemented by the interface's progress
// jobs. The model reports through it from the job's thread and accepts a
// null sink, which then reports nothing.

#include <string>

class ProgressIndicator {
public:
    virtual ~ProgressIndicator() = default;

    virtual void setText(const std::string& text) = 0;
    virtual void setValue(int value) = 0;
    virtual void setMin(int min) = 0;
    virtual void setMax(int max) = 0;
    virtual int value() const = 0;
    virtual int min() const = 0;
    virtual int max() const = 0;
    virtual void setSucess(bool success) = 0;
    // Each error is one line ending in "\n": the jobs count errors by lines.
    virtual void appendError(const std::string& error) = 0;

    // text (lines of one error) as one line, its line breaks made spaces,
    // without the final "\n".
    static std::string joinedLine(const std::string& text) {
        std::string line;
        line.reserve(text.size());
        for (char c : text)
            if (c != '\n')
                line += c;
            else if (!line.empty() && line.back() != ' ')
                line += ' ';
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        return line;
    }
};
