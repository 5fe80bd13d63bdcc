package com.zentrik.orvane.apps.vzd.offline.backends;

/**
 * The tile store of one account: downloaded map regions, frustums of tiles and resource archives,
 * kept under two directories and served to the map renderer. Native errors are thrown as the
 * exception class registered with NativeHelper.
 */
public final class OfflinePerAccountPaintControllerImpl {
  private long nativeHandle;

  /** Opens the store over its two directories; a null or empty one leaves it uninitialised. */
  public OfflinePerAccountPaintControllerImpl(String directoryA, String directoryB) {
    nativeHandle = nativeInitPaint(directoryA, directoryB);
  }

  /** Wraps a given handle, for callers that test the uninitialised paths. */
  OfflinePerAccountPaintControllerImpl(long handle) {
    nativeHandle = handle;
  }

  public boolean isInitialized() {
    return nativeHandle != 0;
  }

  public void destroy() {
    nativeDestroyPaint(nativeHandle);
    nativeHandle = 0;
  }

  public void processResourceFile(
      byte[] resourceKey, String path, byte[] decryptionKey, byte[] verification) {
    nativeProcessResourceFile(nativeHandle, resourceKey, path, decryptionKey, verification);
  }

  public long onRegionProcessed(byte[] regionId, byte[][] resourceKeys) {
    return nativeOnRegionProcessed(nativeHandle, regionId, resourceKeys);
  }

  public void deleteRegion(byte[] regionId) {
    nativeDeleteRegion(nativeHandle, regionId);
  }

  public void deleteResources(byte[][] resourceKeys) {
    nativeDeleteResources(nativeHandle, resourceKeys);
  }

  public void transactionBegin() {
    nativeTransactionBegin(nativeHandle);
  }

  public void transactionCommit() {
    nativeTransactionCommit(nativeHandle);
  }

  public void deleteAllData() {
    nativeDeleteAllData(nativeHandle);
  }

  /** The payload of the first tile of a serialized FetchTileRequest, or null. */
  public byte[] fetchTile(byte[] request) {
    return nativeFetchTile(nativeHandle, request);
  }

  public byte[] fetchResource(String name, String type) {
    return nativeFetchResource(nativeHandle, name, type);
  }

  public boolean hasResource(String name, String type) {
    return nativeHasResource(nativeHandle, name, type);
  }

  public static native boolean nativeInitClass();

  private native long nativeInitPaint(String directoryA, String directoryB);

  private native void nativeDestroyPaint(long handle);

  private native void nativeProcessResourceFile(
      long handle, byte[] resourceKey, String path, byte[] decryptionKey, byte[] verification);

  private native long nativeOnRegionProcessed(long handle, byte[] regionId, byte[][] resourceKeys);

  private native void nativeDeleteRegion(long handle, byte[] regionId);

  private native void nativeDeleteResources(long handle, byte[][] resourceKeys);

  private native void nativeTransactionBegin(long handle);

  private native void nativeTransactionCommit(long handle);

  private native void nativeDeleteAllData(long handle);

  private native byte[] nativeFetchTile(long handle, byte[] request);

  private native byte[] nativeFetchResource(long handle, String name, String type);

  private native boolean nativeHasResource(long handle, String name, String type);
}
