package com.zentrik.orvane.apps.vzd.offline.backends;

/**
 * The routing controller over two root directories and the offline search service that resolves
 * waypoints: directions, reroutes, snaptiles and the processing of downloaded routing data. The
 * data-processing calls return null or the failure's text; the others throw the exception class
 * registered with NativeHelper.
 */
public final class OfflineRoutingControllerImpl {
  private long nativeHandle;

  /** `searchService` is the native handle of the search service, borrowed for this life. */
  public OfflineRoutingControllerImpl(String firstRoot, String secondRoot, long searchService) {
    nativeHandle = nativeInitRouting(firstRoot, secondRoot, searchService);
  }

  /** Wraps a given handle, for callers that test the uninitialised paths. */
  OfflineRoutingControllerImpl(long handle) {
    nativeHandle = handle;
  }

  public long handle() {
    return nativeHandle;
  }

  public void destroy() {
    nativeDestroyRouting(nativeHandle);
    nativeHandle = 0;
  }

  /** True when the store holds no entries. */
  public boolean performExpensiveInitialization() {
    return nativePerformExpensiveInitialization(nativeHandle);
  }

  public byte[] getDirections(byte[] context, byte[] request) {
    return nativeGetDirections(nativeHandle, context, request);
  }

  public byte[] getReroute(
      byte[] context, byte[] parameters, byte[] request, byte[] previousResponse, int tripIndex) {
    return nativeGetReroute(nativeHandle, context, parameters, request, previousResponse, tripIndex);
  }

  public String transactionBegin() {
    return nativeTransactionBegin(nativeHandle);
  }

  public String transactionCommit() {
    return nativeTransactionCommit(nativeHandle);
  }

  public String processResourceFile(
      byte[] resource, String path, byte[] key, byte[] verification) {
    return nativeProcessResourceFile(nativeHandle, resource, path, key, verification);
  }

  public long onRegionProcessed(byte[] region, byte[][] resources) {
    return nativeOnRegionProcessed(nativeHandle, region, resources);
  }

  public String deleteRegion(byte[] region) {
    return nativeDeleteRegion(nativeHandle, region);
  }

  public String deleteResources(byte[][] resources) {
    return nativeDeleteResources(nativeHandle, resources);
  }

  public String deleteAllData() {
    return nativeDeleteAllData(nativeHandle);
  }

  public String onProcessingFinished() {
    return nativeOnProcessingFinished(nativeHandle);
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

  public static native boolean nativeInitClass();

  private native byte[] nativeGetDirections(long handle, byte[] context, byte[] request);

  private native long nativeInitRouting(String firstRoot, String secondRoot, long searchService);

  private native void nativeDestroyRouting(long handle);

  private native String nativeTransactionBegin(long handle);

  private native String nativeTransactionCommit(long handle);

  private native String nativeProcessResourceFile(
      long handle, byte[] resource, String path, byte[] key, byte[] verification);

  private native long nativeOnRegionProcessed(long handle, byte[] region, byte[][] resources);

  private native String nativeDeleteRegion(long handle, byte[] region);

  private native String nativeDeleteResources(long handle, byte[][] resources);

  private native String nativeDeleteAllData(long handle);

  private native String nativeOnProcessingFinished(long handle);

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
}
