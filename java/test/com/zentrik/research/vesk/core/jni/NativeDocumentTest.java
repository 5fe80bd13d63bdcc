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
}
