/*
 * Tests a list of delayed calls: Add takes a function and a delay in steps of 16 ms, and Service
 * runs the entries that have come due on the clock the tests move by hand. The listed functions
 * take no argument, so they note their names in a static vector and reach the list through the
 * static pointer to the running fixture. Several of them change, re-enter or delete the list while
 * it is being serviced.
 */
#include "runtime_fixture.h"

#include "engine/runtime/IdleList.h"

#include <string>
#include <vector>

namespace {

class IdleListTest : public kvtest::EngineTest
{
protected:
    IdleListTest()
    {
        calls.clear();
        list = new CIdleList;
        current = this;
    }
    ~IdleListTest() override
    {
        // A test may have deleted the list already and left null here, which delete accepts.
        delete list;
        current = nullptr;
    }

    static inline IdleListTest* current = nullptr;
    static inline std::vector<std::string> calls;
    CIdleList* list;

    static void A() { calls.push_back("A"); }
    static void B() { calls.push_back("B"); }
    static void AddsItself()
    {
        calls.push_back("self");
        current->list->Add(AddsItself, 0);
    }
    static void RemovesB()
    {
        calls.push_back("removesB");
        current->list->RemoveFunction(B);
    }
    static void ServicesAgain()
    {
        calls.push_back("again");
        current->list->Service();
    }
    static void DeletesTheList()
    {
        calls.push_back("delete");
        delete current->list;
        // Cleared so that the fixture's destructor does not delete the list a second time.
        current->list = nullptr;
    }
};

TEST_F(IdleListTest, DueCallsRunOnceInListOrder)
{
    list->Add(B, 0);
    list->Add(A, 0);
    list->Add(A, 10);
    list->Service();
    EXPECT_EQ(calls, (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(list->GetCount(), 1);

    // Ten steps of 16 ms make the second A due at 160: at 159 it still waits, and one millisecond
    // later it runs and leaves the list.
    clock.Advance(159);
    list->Service();
    EXPECT_EQ(calls.size(), 2u);
    clock.Advance(1);
    list->Service();
    EXPECT_EQ(calls.size(), 3u);
    EXPECT_TRUE(list->IsEmpty());
}

TEST_F(IdleListTest, ChangesMadeWhileBeingServiced)
{
    // RemovesB stands ahead of B, so the removal hits an entry this same service has yet to reach.
    list->Add(RemovesB, 0);
    list->Add(B, 0);
    list->Add(ServicesAgain, 0);
    list->Add(AddsItself, 0);
    list->Service();
    // B went before its turn; the nested service did nothing; the entry added
    // during the service waits for the next one, even though it is due.
    EXPECT_EQ(calls, (std::vector<std::string>{"removesB", "again", "self"}));
    EXPECT_EQ(list->GetCount(), 1);
    list->Service();
    EXPECT_EQ(calls.back(), "self");
    EXPECT_EQ(calls.size(), 4u);
}

TEST_F(IdleListTest, AFunctionMayDeleteTheListItRunsFrom)
{
    list->Add(DeletesTheList, 0);
    list->Add(A, 0);
    list->Service();
    // A was due as well but must not run, since its list is gone when the first call returns.
    EXPECT_EQ(calls, (std::vector<std::string>{"delete"}));
    EXPECT_EQ(list, nullptr);
    // The guard is free again for the next list.
    list = new CIdleList;
    list->Add(A, 0);
    list->Service();
    EXPECT_EQ(calls.back(), "A");
}

TEST_F(IdleListTest, FindRestartRemove)
{
    CIdle* a = list->Add(A, 2);
    list->Add(B, 2);
    EXPECT_EQ(list->Find(A), a);
    EXPECT_EQ(list->Find(AddsItself), nullptr);
    // Both entries were due at 32. Restarting A at 20 moves it to 52, so nothing runs at 51, and
    // at 52 only A does, B having been removed.
    clock.Advance(20);
    list->Restart(A); // due again 32 ms from now
    list->Remove(list->Find(B));
    clock.Advance(31);
    list->Service();
    EXPECT_TRUE(calls.empty());
    clock.Advance(1);
    list->Service();
    EXPECT_EQ(calls, (std::vector<std::string>{"A"}));
    list->Add(A, 0);
    list->RemoveAll();
    EXPECT_TRUE(list->IsEmpty());
}

TEST_F(IdleListTest, LongDelaysAndTheClockWrap)
{
    // 3000 steps of 16 ms would be negative in 16 bits.
    list->Add(A, 3000);
    clock.Advance(47999);
    list->Service();
    EXPECT_TRUE(calls.empty());
    clock.Advance(1);
    list->Service();
    EXPECT_EQ(calls.size(), 1u);

    // This is 16 ms before the wrap, so B falls due at 0x10. Comparing the two as plain numbers
    // would call B due at once; the first service checks that it waits.
    clock.Set(0xFFFFFFF0u);
    list->Add(B, 2);
    list->Service();
    EXPECT_EQ(calls.size(), 1u);
    clock.Advance(32); // past the wrap
    list->Service();
    EXPECT_EQ(calls.back(), "B");
}

} // namespace
