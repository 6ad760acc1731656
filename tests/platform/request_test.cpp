// The request helper's register images, seen by the scripted fake: which
// register each helper puts its values in, and what it reads back.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "dos_codes.h"
#include "dos_request.h"
#include "fake_dos.h"
#include "host/buffers.h"

namespace {

// The table's rows fill this by position, so field order is part of each case: in the resize row
// 0x1000 lands in bx and 0x2345 in es. SI and DI have no field because the loop expects zero in
// both for every case.
struct Image {
    uint8_t ah, al;
    uint16_t bx, cx, dx, ds, es;
};

struct Case {
    const char* what;
    std::function<void()> call;
    Image expected;
};

// Static storage lets the captureless lambdas use it; the length 3 leaves out the terminating NUL.
const char bytes[] = "abc";

TEST(RequestHelper, PutsEachValueInItsRegister) {
    const Case cases[] = {
        {"a write to a handle", [] { dos_write_bytes(standard_error, bytes, 3); },
         {dos_write, 0, standard_error, 3, 0, host_data_segment, 0}},
        {"a block freed: ES", [] { dos_memory_request(dos_free_memory, 0x2345, 0); },
         {dos_free_memory, 0, 0, 0, 0, 0, 0x2345}},
        {"a block resized: ES and BX", [] { dos_memory_request(dos_resize_memory, 0x2345, 0x1000); },
         {dos_resize_memory, 0, 0x1000, 0, 0, 0, 0x2345}},
        {"a vector set: DS:DX, whatever our own segment",
         [] { set_interrupt_vector(critical_error_interrupt, FarPointer{0x0123, 0x4567}); },
         {dos_set_vector, critical_error_interrupt, 0, 0, 0x0123, 0x4567, 0}},
        {"a vector read", [] { interrupt_vector(dos_interrupt); },
         {dos_get_vector, dos_interrupt, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the calls of the previous case, so that calls()[0] below belongs to this one.
        fake::reset();
        c.call();
        ASSERT_EQ(fake::calls().size(), 1u);
        const DosRequest& in = fake::calls()[0].in;
        EXPECT_EQ(in.ah, c.expected.ah);
        EXPECT_EQ(in.al, c.expected.al);
        EXPECT_EQ(in.bx, c.expected.bx);
        EXPECT_EQ(in.cx, c.expected.cx);
        EXPECT_EQ(in.ds, c.expected.ds);
        EXPECT_EQ(in.es, c.expected.es);
        EXPECT_EQ(in.si, 0);
        EXPECT_EQ(in.di, 0);
        // The address of the bytes is not known beforehand, so the write row's dx of 0 is not
        // compared. Instead DS:DX is resolved through the fake's memory and the three bytes found
        // there must be "abc".
        if (c.expected.ah == dos_write) {
            const uint8_t* named = fake::memory(in.ds, in.dx, 3);
            ASSERT_NE(named, nullptr);
            EXPECT_EQ(std::memcmp(named, bytes, 3), 0);
        } else {
            EXPECT_EQ(in.dx, c.expected.dx);
        }
    }
}

TEST(RequestHelper, ReadsAVectorFromEsBx) {
    fake::reset();
    // The two halves differ, so an offset and segment read from swapped registers would fail.
    fake::set_handler([](const DosRequest&, DosReply& out) {
        out.bx = 0x0123;
        out.es = 0x4567;
    });
    FarPointer v = interrupt_vector(dos_interrupt);
    EXPECT_EQ(v.offset, 0x0123);
    EXPECT_EQ(v.segment, 0x4567);
}

}  // namespace
