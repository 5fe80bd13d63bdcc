package com.zentrik.research.vesk.core.jni;

import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertFalse;
import static org.junit.Assert.assertNotEquals;
import static org.junit.Assert.assertTrue;

import java.util.function.Supplier;
import org.junit.BeforeClass;
import org.junit.Test;

/** Document handles and the snapshot natives. */
public class NativeDocumentTest {
  private static final byte[] GARBAGE = {(byte) 0xff, (byte) 0xff};

  @BeforeClass
  public static void load() {
    EngineGlProbe.load();
  }

  /** The value, and the message of the exception raised with it (null when none). */
  private static <T> Object[] call(Supplier<T> native_) {
    final Object[] out = new Object[2];
    try {
      out[0] = native_.get();
    } catch (RuntimeException e) {
      out[1] = e.getMessage();
    }
    return out;
  }

  private static long create(int documentType, int storageType) {
    return NativeDocumentImpl.nativeCreateDocument(
        new Wire().varint(1, documentType).varint(2, storageType).build());
  }

  @Test
  public void failureTextsAndValues() {
    // A raised exception leaves the return value unseen; the texts are the contract.
    assertArrayEquals(
        new Object[] {null, "Failed to parse CreateDocument proto"},
        call(() -> NativeDocumentImpl.nativeCreateDocument(GARBAGE)));
    assertArrayEquals(
        new Object[] {null, "Failed to parse Snapshot proto"},
        call(() -> NativeDocumentImpl.nativeCreateInMemoryDocument(GARBAGE)));
    assertArrayEquals(
        new Object[] {null, "Unknown document type 0."}, call(() -> create(0, 1)));
    assertArrayEquals(
        new Object[] {
          null,
          "We can't figure out how to bundle sqlite without destroying the entire Orvane"
              + " ecosystem and taking our careers down with it."
        },
        call(() -> create(1, 2)));
    // The failed expectation on the storage type comes first.
    assertArrayEquals(new Object[] {null, "exit"}, call(() -> create(1, 0)));
    for (Supplier<Object> snapshotNative :
        java.util.List.<Supplier<Object>>of(
            () -> NativeStaticHelpers.nativeToVectorElements(GARBAGE),
            () -> NativeStaticHelpers.nativeExtractMutationPacket(GARBAGE),
            () -> NativeStaticHelpers.nativeSnapshotHasPendingMutations(GARBAGE),
            () -> NativeStaticHelpers.nativeClearPendingMutations(GARBAGE),
            () -> NativeStaticHelpers.nativeCalculateFingerprint(GARBAGE))) {
      assertEquals("Failed to parse Snapshot proto", call(snapshotNative)[1]);
    }
  }

  @Test
  public void anEmptyMessageGivesASingleUserInMemoryDocument() {
    long document = NativeDocumentImpl.nativeCreateDocument(new byte[0]);
    assertNotEquals(0, document);
    assertFalse(NativeDocumentImpl.nativeCanUndo(document));
    NativeDocumentImpl.nativeFree(document);
  }

  @Test
  public void passthroughDocument() {
    long document = create(2, 1);
    assertFalse(NativeDocumentImpl.nativeCanUndo(document));
    assertFalse(NativeDocumentImpl.nativeCanRedo(document));
    assertEquals(0, NativeDocumentImpl.nativeGetElementCount(document));
    assertArrayEquals(new byte[0], NativeDocumentImpl.nativeGetSnapshot(document));
    NativeDocumentImpl.nativeFree(document);
  }

  @Test
  public void freeingZeroDoesNothingAndFreedHandlesRaise() {
    NativeDocumentImpl.nativeFree(0);
    long document = NativeDocumentImpl.nativeCreateDocument(new byte[0]);
    NativeDocumentImpl.nativeFree(document);
    assertEquals(
        "Unknown document handle " + document,
        call(() -> NativeDocumentImpl.nativeCanUndo(document))[1]);
    assertEquals(
        "Unknown document handle 0",
        call(() -> NativeDocumentImpl.nativeGetElementCount(0))[1]);
  }

  @Test
  public void aSnapshotRoundTripsThroughAnInMemoryDocument() {
    byte[] element = new Wire().bytes(9, new byte[0]).build();
    byte[] bundle =
        new Wire()
            .string(1, "abc")
            .bytes(2, element)
            .bytes(3, new Wire().float32(3, 1).build())
            .build();
    byte[] snapshot = new Wire().bytes(2, bundle).build();
    long document = NativeDocumentImpl.nativeCreateInMemoryDocument(snapshot);
    assertEquals(1, NativeDocumentImpl.nativeGetElementCount(document));
    byte[] stored = NativeDocumentImpl.nativeGetSnapshot(document);
    assertEquals(
        NativeStaticHelpers.nativeCalculateFingerprint(snapshot),
        NativeStaticHelpers.nativeCalculateFingerprint(stored));
    assertFalse(NativeStaticHelpers.nativeSnapshotHasPendingMutations(snapshot));
    NativeDocumentImpl.nativeFree(document);
  }

  @Test
  public void vectorExport() {
    assertArrayEquals(new byte[0], NativeStaticHelpers.nativeToVectorElements(new byte[0]));
    // A bundle whose transform cannot be read fails the export.
    byte[] flat = new Wire().float32(3, 0).float32(4, 1).build();
    byte[] snapshot =
        new Wire().bytes(2, new Wire().string(1, "abc").bytes(3, flat).build()).build();
    assertEquals(
        "Failed to export scene.",
        call(() -> NativeStaticHelpers.nativeToVectorElements(snapshot))[1]);
  }

  @Test
  public void pendingMutations() {
    byte[] action = new Wire().bytes(1, new Wire().string(1, "abc").build()).build();
    byte[] snapshot = new Wire().bytes(4, action).build();
    assertTrue(NativeStaticHelpers.nativeSnapshotHasPendingMutations(snapshot));
    byte[] cleared = NativeStaticHelpers.nativeClearPendingMutations(snapshot);
    assertFalse(NativeStaticHelpers.nativeSnapshotHasPendingMutations(cleared));
  }

  /** A bundle with a transform translated by tx and an element with the given parts. */
  private static byte[] bundle(String uuid, float tx, byte[] element) {
    return new Wire()
        .string(1, uuid)
        .bytes(2, element)
        .bytes(3, new Wire().float32(1, tx).float32(3, 1).build())
        .build();
  }

  /**
   * A snapshot with every kind of element and part: a stroke with points, a path, opaque text,
   * attributes, an uncompressed element, a bundle without transform, dead elements, both stacks
   * of every action kind and page properties.
   */
  private static byte[] everyKind() {
    byte[] points = {2, 4, 6};
    byte[] stroke =
        new Wire()
            .bytes(6, new Wire().varint(1, 1).varint(4, 0xff00ff00L).bytes(5, points).bytes(6, points).build())
            .build();
    byte[] path = new Wire().bytes(9, new Wire().varint(1, 3).build()).build();
    byte[] text = new Wire().string(4, "note").varint(5, 7).build();
    byte[] attributes = new Wire().bytes(10, new Wire().varint(1, 1).build()).build();
    byte[] uncompressed =
        new Wire()
            .string(1, "0d")
            .bytes(2, text)
            .bytes(4, new Wire().bytes(1, new Wire().varint(1, 0x11223344).build()).build())
            .build();
    byte[] noTransform = new Wire().string(1, "0e").bytes(2, text).build();
    byte[] rect = new Wire().float32(3, 2).float32(4, 3).build();
    return new Wire()
        .bytes(1, new Wire().bytes(3, rect).build())
        .bytes(2, bundle("0a", 1, stroke))
        .bytes(2, bundle("0b", 2, path))
        .bytes(3, bundle("0c", 3, text))
        .bytes(2, bundle("0f", 4, attributes))
        .bytes(2, uncompressed)
        .bytes(2, noTransform)
        .bytes(3, bundle("1a", 5, stroke))
        .bytes(4, new Wire().bytes(1, new Wire().string(1, "0a").build()).build())
        .bytes(4, new Wire().bytes(2, new Wire().string(1, "0c").string(2, "0f").build()).build())
        .bytes(
            4, new Wire().bytes(5, new Wire().string(1, "0b").bytes(2, new byte[0]).build()).build())
        .bytes(4, new Wire().bytes(6, new Wire().bytes(2, rect).build()).build())
        .bytes(5, new Wire().bytes(3, new Wire().string(1, "1a").build()).build())
        .bytes(5, new Wire().bytes(4, new Wire().string(1, "0e").string(3, "0d").build()).build())
        .varint(6, 1)
        .varint(6, 2)
        .varint(6, 1)
        .varint(6, 1)
        .varint(6, 2)
        .varint(6, 1)
        .varint(6, 1)
        .varint(7, 12345)
        .build();
  }

  private static long createByParse(byte[] snapshot) {
    return NativeDocumentImpl.nativeCreateDocument(
        new Wire()
            .varint(1, 1)
            .varint(2, 1)
            .bytes(4, snapshot == null ? new byte[0] : snapshot)
            .build());
  }

  /**
   * A document made from the bytes one bundle at a time (nativeCreateInMemoryDocument) against one
   * made from the parsed message (nativeCreateDocument): refused exactly when a snapshot parse
   * refuses the bytes, and otherwise the same count, history and snapshot bytes.
   */
  private static void expectCreatedAsParsed(byte[] snapshot, String name) {
    Object[] parse = call(() -> NativeStaticHelpers.nativeSnapshotHasPendingMutations(snapshot));
    Object[] created = call(() -> NativeDocumentImpl.nativeCreateInMemoryDocument(snapshot));
    if (parse[1] != null) {
      assertArrayEquals(name, new Object[] {null, "Failed to parse Snapshot proto"}, created);
      return;
    }
    assertEquals(name, null, created[1]);
    long document = (Long) created[0];
    long parsed = createByParse(snapshot);
    assertEquals(
        name,
        NativeDocumentImpl.nativeGetElementCount(parsed),
        NativeDocumentImpl.nativeGetElementCount(document));
    assertEquals(
        name, NativeDocumentImpl.nativeCanUndo(parsed), NativeDocumentImpl.nativeCanUndo(document));
    assertEquals(
        name, NativeDocumentImpl.nativeCanRedo(parsed), NativeDocumentImpl.nativeCanRedo(document));
    assertArrayEquals(
        name,
        NativeDocumentImpl.nativeGetSnapshot(parsed),
        NativeDocumentImpl.nativeGetSnapshot(document));
    NativeDocumentImpl.nativeFree(parsed);
    NativeDocumentImpl.nativeFree(document);
  }

  @Test
  public void documentsFromBytesAreThoseOfTheParsedSnapshot() {
    byte[] full = everyKind();
    expectCreatedAsParsed(full, "every kind");
    long document = NativeDocumentImpl.nativeCreateInMemoryDocument(full);
    assertEquals(5, NativeDocumentImpl.nativeGetElementCount(document));
    assertTrue(NativeDocumentImpl.nativeCanUndo(document));
    assertTrue(NativeDocumentImpl.nativeCanRedo(document));
    NativeDocumentImpl.nativeFree(document);
    expectCreatedAsParsed(new byte[0], "empty");
    expectCreatedAsParsed(null, "null");
    expectCreatedAsParsed(GARBAGE, "garbage");
    for (int length = 0; length < full.length; ++length) {
      expectCreatedAsParsed(java.util.Arrays.copyOf(full, length), "prefix " + length);
    }
    for (int at = 0; at < full.length; ++at) {
      for (int damage : new int[] {0xff, 0x80, 0}) {
        byte[] damaged = full.clone();
        damaged[at] = (byte) damage;
        expectCreatedAsParsed(damaged, "byte " + at + " set to " + damage);
      }
    }
  }

  /**
   * The snapshot bytes written into the Java array piece by piece: the exact bytes of the
   * document's snapshot, over several pieces, and a document made from them writes them again.
   */
  @Test
  public void getSnapshotWritesTheExactBytesAcrossPieces() {
    Wire expected = new Wire().bytes(1, new byte[0]);
    int count = 1200;
    for (int i = 0; i < count; ++i) {
      byte[] text = new Wire().string(4, "x".repeat(100 + i % 50)).varint(5, i).build();
      expected.bytes(2, bundle(String.format("%08x", i), i, text));
    }
    for (int i = 0; i < count; ++i) expected.varint(6, 1);
    byte[] withoutFingerprint = expected.build();
    assertTrue(withoutFingerprint.length > 2 * 65536);
    byte[] snapshot =
        new Wire()
            .varint(7, NativeStaticHelpers.nativeCalculateFingerprint(withoutFingerprint))
            .build();
    byte[] whole =
        java.util.Arrays.copyOf(withoutFingerprint, withoutFingerprint.length + snapshot.length);
    System.arraycopy(snapshot, 0, whole, withoutFingerprint.length, snapshot.length);
    long document = NativeDocumentImpl.nativeCreateInMemoryDocument(whole);
    assertEquals(count, NativeDocumentImpl.nativeGetElementCount(document));
    assertArrayEquals(whole, NativeDocumentImpl.nativeGetSnapshot(document));
    NativeDocumentImpl.nativeFree(document);
  }
}
