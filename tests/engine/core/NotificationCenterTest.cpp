/*
 * Checks how notifications reach their observers, also when the list changes in the middle of a
 * post, and how boxed values behave in the containers. An observer is known by the address of its
 * target together with a name, so plain local ints serve as targets and their values play no part.
 * The callbacks write to a list, whose order shows who was called and when.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/NotificationCenter.h"
#include "engine/core/Value.h"
#include "engine/testing/EngineTest.h"

namespace engine {
namespace {

using NotificationCenterTest = testing::EngineTest;

TEST_F(NotificationCenterTest, PostsReachObserversOfTheNameInRegistrationOrder) {
    auto* center = NotificationCenter::getInstance();
    std::vector<std::string> heard;
    int a = 0, b = 0, c = 0;
    center->addObserver(&b, "kBGMKey", [&](Ref* o) { heard.push_back("b " + std::to_string(dynamic_cast<Float*>(o)->getValue())); });
    center->addObserver(&a, "kBGMKey", [&](Ref*) { heard.push_back("a"); });
    center->addObserver(&c, "other", [&](Ref*) { heard.push_back("c"); });
    // The callback differs from the first one, yet the target and name are the same, and those
    // alone decide what a duplicate is.
    center->addObserver(&a, "kBGMKey", [&](Ref*) { heard.push_back("a again"); });  // duplicate: ignored
    center->postNotification("kBGMKey", Float::create(0.25f));
    // b registered first and so hears first, and c listens to another name. std::to_string prints
    // six decimals, so 0.25 reads "0.250000".
    EXPECT_EQ(heard, (std::vector<std::string>{"b 0.250000", "a"}));
    // A name with no observers is accepted and changes nothing.
    center->postNotification("nobody");
}

TEST_F(NotificationCenterTest, RemovingDuringAPostIsSafe) {
    auto* center = NotificationCenter::getInstance();
    std::vector<std::string> heard;
    int a = 0, b = 0, c = 0;
    center->addObserver(&a, "n", [&](Ref*) {
        heard.push_back("a");
        center->removeObserver(&a, "n");  // itself
        center->removeObserver(&b, "n");  // the next one
        // c joins during the post, so it is first called by the next one. b is removed before its
        // turn and is not called at all.
        center->addObserver(&c, "n", [&](Ref*) { heard.push_back("c"); });
    });
    center->addObserver(&b, "n", [&](Ref*) { heard.push_back("b"); });
    center->postNotification("n");
    EXPECT_EQ(heard, (std::vector<std::string>{"a"}));
    center->postNotification("n");
    EXPECT_EQ(heard, (std::vector<std::string>{"a", "c"}));
    // Returns how many entries went: c has one. a and b were taken out in the callback, so none
    // are left.
    EXPECT_EQ(center->removeAllObservers(&c), 1);
    EXPECT_EQ(center->getObserverCount(), 0u);
}

TEST_F(NotificationCenterTest, BoxedValuesAndContainers) {
    EXPECT_EQ(String::create("名前")->getValue(), "名前");
    EXPECT_EQ(Integer::create(-3)->getValue(), -3);
    EXPECT_FLOAT_EQ(Float::create(0.5f)->getValue(), 0.5f);
    EXPECT_DOUBLE_EQ(Double::create(1e300)->getValue(), 1e300);
    EXPECT_TRUE(Bool::create(true)->getValue());

    Dictionary* record = Dictionary::create();
    record->setObject(String::create("c1"), "id");
    record->setObject(Integer::create(12), "scenario_id");
    EXPECT_EQ(record->objectForKeyAs<Integer>("scenario_id")->getValue(), 12);
    EXPECT_EQ(record->objectForKeyAs<Integer>("id"), nullptr);  // a string, not an integer
    EXPECT_EQ(record->objectForKey("missing"), nullptr);
    Dictionary* copy = Dictionary::createWithDictionary(record);
    copy->removeObjectForKey("id");
    // The copy has its own table, so removing a key there leaves both entries in the record.
    EXPECT_EQ(record->count(), 2u);
    EXPECT_EQ(copy->allKeys(), (std::vector<std::string>{"scenario_id"}));
    EXPECT_EQ(copy->objectForKey("scenario_id"), record->objectForKey("scenario_id"));  // shared values

    Array* list = Array::create();
    list->addObject(record);
    list->addObject(copy);
    list->insertObject(Bool::create(false), 0);
    EXPECT_EQ(list->count(), 3u);
    // The insert at 0 moved the others up by one: the Bool is at 0, record at 1 and copy at 2.
    EXPECT_EQ(list->indexOfObject(copy), 2u);
    // With 3 objects the last index is 2; one past it gives null.
    EXPECT_EQ(list->getObjectAtIndex(3), nullptr);
    EXPECT_TRUE(list->removeObject(record));
    EXPECT_FALSE(list->containsObject(record));
    EXPECT_EQ(list->getLastObject(), copy);
    list->addObject(nullptr);  // refused
    // The Bool and copy remain after record was removed, and the null adds nothing.
    EXPECT_EQ(list->count(), 2u);
}

}  // namespace
}  // namespace engine
