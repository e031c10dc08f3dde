#include "fw/Array.h"

#include <gtest/gtest.h>

// An index outside the list is a mistake of the caller: the process ends, naming the check, in
// every build (the tests are built as release), rather than throwing or touching other memory.
TEST(ArrayDeathTest, AnIndexOutsideTheListEndsTheProcess) {
    CArray<int> arr;
    arr.Add(1);
    arr.Add(2);
    const CArray<int>& constArr = arr;
    EXPECT_DEATH(constArr.GetAt(2), "assertion failed: IsIndex\\(i\\)");
    EXPECT_DEATH(constArr.GetAt(-1), "assertion failed: IsIndex\\(i\\)");
    EXPECT_DEATH(constArr[2], "assertion failed");
    EXPECT_DEATH(arr.ElementAt(2), "assertion failed");
    EXPECT_DEATH(arr[-1] = 0, "assertion failed");
    EXPECT_DEATH(arr.SetAt(2, 3), "assertion failed");
    CArray<int> empty;
    EXPECT_DEATH(empty.GetAt(0), "assertion failed");
    // The ends of the list are inside it.
    EXPECT_EQ(1, constArr.GetAt(0));
    EXPECT_EQ(2, constArr[1]);
}
