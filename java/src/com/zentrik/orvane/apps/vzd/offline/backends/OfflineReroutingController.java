package com.zentrik.orvane.apps.vzd.offline.backends;

/**
 * The rerouting controller over two root directories: a rolling cache of road-graph tiles, the
 * snaptiles built from it, and reroutes. Native errors are thrown as the exception class
 * registered with NativeHelper.
 */
public final class OfflineReroutingController {
  private long nativeHandle;

  public OfflineReroutingController(String firstRoot, String secondRoot) {
    nativeHandle = nativeInitRerouting(firstRoot, secondRoot);
  }

  /** Wraps a given handle, for callers that test the uninitialised paths. */
  OfflineReroutingController(long handle) {
    nativeHandle = handle;
  }

  public long handle() {
    return nativeHandle;
  }

  public void destroy() {
    nativeDestroyRerouting(nativeHandle);
    nativeHandle = 0;
  }

  /** True when the store holds no entries. */
  public boolean performExpensiveInitialization() {
    return nativePerformExpensiveInitialization(nativeHandle);
  }

  public void beginRoadGraphTileWork() {
    nativeBeginRoadGraphTileWork(nativeHandle);
  }

  public void endRoadGraphTileWork() {
    nativeEndRoadGraphTileWork(nativeHandle);
  }

  public int[] getAvailableVersionsForSnaptile(int x, int y) {
    return nativeGetAvailableVersionsForSnaptile(nativeHandle, x, y);
  }

  public byte[] getLocalizedSnaptile(String language, String region, int x, int y, int version) {
    return nativeGetLocalizedSnaptile(nativeHandle, language, region, x, y, version);
  }

  public byte[] getSnaptileMetadata(int version) {
    return nativeGetSnaptileMetadata(nativeHandle, version);
  }

  public byte[] getReroute(
      byte[] context, byte[] parameters, byte[] request, byte[] previousResponse, int tripIndex) {
    return nativeGetReroute(nativeHandle, context, parameters, request, previousResponse, tripIndex);
  }

  public void addRoadGraphTile(byte[] tile, int version, long time) {
    nativeAddRoadGraphTile(nativeHandle, tile, version, time);
  }

  public void expireAllRoadGraphTilesOlderThan(long time) {
    nativeExpireAllRoadGraphTilesOlderThan(nativeHandle, time);
  }

  public void trimToSize(long limit, long referenceTime) {
    nativeTrimToSize(nativeHandle, limit, referenceTime);
  }

  public static native boolean nativeInitClass();

  private native long nativeInitRerouting(String firstRoot, String secondRoot);

  private native void nativeDestroyRerouting(long handle);

  private native void nativeBeginRoadGraphTileWork(long handle);

  private native void nativeEndRoadGraphTileWork(long handle);

  private native boolean nativePerformExpensiveInitialization(long handle);

  private native int[] nativeGetAvailableVersionsForSnaptile(long handle, int x, int y);

  private native byte[] nativeGetLocalizedSnaptile(
      long handle, String language, String region, int x, int y, int version);

  private native byte[] nativeGetSnaptileMetadata(long handle, int version);

  private native byte[] nativeGetReroute(
      long handle,
      byte[] context,
      byte[] parameters,
      byte[] request,
      byte[] previousResponse,
      int tripIndex);

  private native void nativeAddRoadGraphTile(long handle, byte[] tile, int version, long time);

  private native void nativeExpireAllRoadGraphTilesOlderThan(long handle, long time);

  private native void nativeTrimToSize(long handle, long limit, long referenceTime);
}
