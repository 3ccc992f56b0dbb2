#pragma once
// A progress sink for tests that keeps everything it is told.

#include "Core/ProgressIndicator.h"

#include <string>
#include <vector>

class TestProgressIndicator : public ProgressIndicator {
public:
    void setText(const std::string& text) override { texts.push_back(text); }
    void setValue(int value) override { m_value = value; values.push_back(value); }
    void setMin(int min) override { m_min = min; }
    void setMax(int max) override { m_max = max; }
    int value() const override { return m_value; }
    int min() const override { return m_min; }
    int max() const override { return m_max; }
    void setSucess(bool ok) override { success = ok; }
    void appendError(const std::string& error) override { errors += error; }

    std::vector<std::string> texts;
    std::vector<int> values;
    bool success = true;
    std::string errors;

private:
    int m_value = 0;
    int m_min = 0;
    int m_max = 0;
};
