// The register images that the request helpers build: the registers each
// names, every other one 0, whatever request came before.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "dos_codes.h"
#include "dos_request.h"
#include "fake_dos.h"

namespace {

uint8_t block[8] = {1, 2, 3, 4, 5, 6, 7, 8};
uint8_t packet[3] = {1, 0, 0x11};
uint8_t reply[4];

// One row of the table. `issue` makes exactly one DOS call, and `expected` builds the image that
// call should have left, reading back from the recorded call those offsets that only the helper
// knows.
struct Shape {
    const char* what;
    std::function<void()> issue;
    DosRequest (*expected)();  // asked after the request, so that the offsets are the ones handed out
};

// Value-initialised, so a register that a row does not set afterwards is expected to be 0, and a
// stale value there fails the comparison.
DosRequest image(uint8_t ah, uint8_t al) {
    DosRequest in{};
    in.ah = ah;
    in.al = al;
    return in;
}

const Shape shapes[] = {
    {"registers only", [] { dos_request(0x44, 0x06, 0x1234, 0x5678, 0x9ABC); },
     [] {
         DosRequest in = image(0x44, 0x06);
         in.bx = 0x1234;
         in.cx = 0x5678;
         in.dx = 0x9ABC;
         return in;
     }},
    {"a block at DS:DX", [] { dos_request(0x40, 0, 1, sizeof block, block, sizeof block); },
     [] {
         DosRequest in = image(0x40, 0);
         in.bx = 1;
         in.cx = sizeof block;
         // Taken from the call itself, so DX always matches here; that the offset leads to the
         // right bytes is checked in BuffersAreTheCallersBytes.
         in.dx = fake::calls().back().in.dx;
         in.ds = data_segment();
         return in;
     }},
    {"a packet at DS:SI, its reply at ES:DI", [] { dos_packet_request(0xE3, 0, packet, sizeof packet, reply, sizeof reply); },
     [] {
         DosRequest in = image(0xE3, 0);
         in.si = fake::calls().back().in.si;
         in.di = fake::calls().back().in.di;
         in.ds = in.es = data_segment();
         return in;
     }},
    {"a write to a handle", [] { dos_write_bytes(standard_error, block, sizeof block); },
     [] {
         DosRequest in = image(dos_write, 0);
         in.bx = standard_error;
         in.cx = sizeof block;
         in.dx = fake::calls().back().in.dx;
         in.ds = data_segment();
         return in;
     }},
    {"a block read by a request asked again",
     [] {
         // Static, so the request is prepared once, on the first issue, and the same one is asked
         // again in every later round, after other requests have run in between.
         static RepeatedRequest read = dos_repeated_request(dos_read, 0, 5, sizeof block);
         dos_request_again(read, block, sizeof block);
     },
     [] {
         DosRequest in = image(dos_read, 0);
         in.bx = 5;
         in.cx = sizeof block;
         in.dx = fake::calls().back().in.dx;
         in.ds = data_segment();
         return in;
     }},
    {"a block freed: ES", [] { dos_memory_request(dos_free_memory, 0x2345, 0); },
     [] {
         DosRequest in = image(dos_free_memory, 0);
         in.es = 0x2345;
         return in;
     }},
    {"a block resized: ES and BX", [] { dos_memory_request(dos_resize_memory, 0x2345, 0x1000); },
     [] {
         DosRequest in = image(dos_resize_memory, 0);
         in.bx = 0x1000;
         in.es = 0x2345;
         return in;
     }},
    {"a vector set: DS:DX, whatever our own segment",
     [] { set_interrupt_vector(critical_error_interrupt, FarPointer{0x0123, 0x4567}); },
     [] {
         DosRequest in = image(dos_set_vector, critical_error_interrupt);
         in.dx = 0x0123;
         // The segment comes from the pointer given, not from data_segment() as in the rows that
         // pass a buffer.
         in.ds = 0x4567;
         return in;
     }},
    {"a vector read", [] { interrupt_vector(dos_interrupt); },
     [] { return image(dos_get_vector, dos_interrupt); }},
};

// Compares register by register, so padding bytes in the struct cannot make equal images differ.
bool same(const DosRequest& a, const DosRequest& b) {
    return a.ah == b.ah && a.al == b.al && a.bx == b.bx && a.cx == b.cx && a.dx == b.dx && a.si == b.si &&
           a.di == b.di && a.ds == b.ds && a.es == b.es;
}

TEST(DosRequest, EachImageHoldsOnlyWhatItsRequestNames) {
    // Every ordered pair, a shape after itself included: 9 shapes give 81 rounds. A helper that
    // left SI or DI from the packet request, say, would fail in the rows that expect 0 there.
    for (const Shape& before : shapes) {
        for (const Shape& shape : shapes) {
            // Empties the record of calls, so that the count of 2 below covers this round alone.
            fake::reset();
            fake::set_handler([](const DosRequest&, DosReply&) {});
            before.issue();
            shape.issue();
            ASSERT_EQ(fake::calls().size(), 2u);
            EXPECT_TRUE(same(fake::calls().back().in, shape.expected())) << shape.what << " after " << before.what;
        }
    }
}

TEST(DosRequest, BuffersAreTheCallersBytes) {
    fake::reset();
    fake::set_handler([](const DosRequest& in, DosReply&) {
        // The 40h request goes through this handler too, and its ES:DI names no reply buffer.
        if (in.ah != 0xE3) return;
        uint8_t* out = fake::memory(in.es, in.di, sizeof reply);
        ASSERT_NE(out, nullptr);
        // Copies the 3 bytes of the packet into the 4-byte reply while the request is being
        // answered, so both buffers must resolve at that moment.
        std::memcpy(out, fake::memory(in.ds, in.si, sizeof packet), sizeof packet);
    });
    dos_request(0x40, 0, 1, sizeof block, block, sizeof block);
    const DosRequest& write = fake::calls().back().in;
    // Compares addresses, not contents: DS:DX must lead to the caller's own array, not to a copy
    // of it.
    EXPECT_EQ(fake::memory(write.ds, write.dx, sizeof block), block);
    dos_packet_request(0xE3, 0, packet, sizeof packet, reply, sizeof reply);
    EXPECT_EQ(std::memcmp(reply, packet, sizeof packet), 0);
}

TEST(DosRequest, AVectorIsReadFromEsBx) {
    fake::reset();
    fake::set_handler([](const DosRequest&, DosReply& out) {
        // Two different values, so that an offset and segment taken the wrong way round would
        // show.
        out.bx = 0x0123;
        out.es = 0x4567;
    });
    FarPointer v = interrupt_vector(dos_interrupt);
    EXPECT_EQ(v.offset, 0x0123);
    EXPECT_EQ(v.segment, 0x4567);
}

}  // namespace
