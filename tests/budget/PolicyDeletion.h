#pragma once
// A deletion that meets a credit-shortage policy, driven through its window's
// button under each policy and answer in turn.

#include "common/MessageRecorder.h"

#include <QAbstractButton>
#include <QStringList>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

struct PolicyDeletion {
    int policy;
    int answer;   // to the policy's question
    QStringList told;
    bool deleted;
};

// For each case: the policy put in `policy`, the messages cleared and answered
// with the case's answer, `button` clicked; what the user was told is
// compared, then `check` looks at what was stored.
inline void DeleteUnderPolicies(const std::vector<PolicyDeletion>& cases, std::uint8_t& policy,
                                MessageRecorder& messages, QAbstractButton* button,
                                const std::function<void(const PolicyDeletion&)>& check)
{
    for (const PolicyDeletion& c : cases) {
        SCOPED_TRACE(c.policy * 10 + c.answer);
        policy = std::uint8_t(c.policy);
        messages.clear();
        messages.answer(c.answer);
        button->click();
        EXPECT_EQ(messages.texts(), c.told);
        check(c);
    }
}
