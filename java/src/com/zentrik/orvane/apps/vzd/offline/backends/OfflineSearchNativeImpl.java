package com.zentrik.orvane.apps.vzd.offline.backends;

/**
 * The native side of the offline search backend. A controller lives behind the handle that
 * nativeInitController returns (inside a serialized OfflineBackingObject: field 1 the handle,
 * field 2 the error texts) until nativeDestroyController. Requests answer with two arrays: the
 * response behind its 4-byte big-endian length, and the UTF-8 error text or null; they return
 * null for a context or request that does not parse. Data operations throw their failure as the
 * exception class registered with NativeHelper. A zero handle is reported to
 * NativeHelper.onNotInitialized and answered with null, -1, false or nothing.
 */
public class OfflineSearchNativeImpl {
  public static native boolean nativeInitClass();

  native byte[] nativeInitController(String secureRoot, String bulkRoot);

  native void nativeDestroyController(long handle);

  native byte[][] nativeSearch(long handle, byte[] context, byte[] request);

  native byte[][] nativeSuggest(long handle, byte[] context, byte[] request);

  native byte[][] nativePlaceDetails(long handle, byte[] context, byte[] request);

  native byte[][] nativeLocationDetails(long handle, byte[] context, byte[] request);

  native void nativeProcessResourceFile(
      long handle,
      byte[] resourceId,
      String path,
      byte[] key,
      byte[] verificationInfo,
      byte[] searchParameters);

  native void nativeProcessCachedPlacesData(long handle, byte[] cachedPlaces);

  native void nativeDeleteCachedPlacesData(long handle);

  native long nativeOnRegionProcessed(long handle, byte[] regionId, byte[][] resourceIds);

  native void nativeDeleteRegion(long handle, byte[] regionId);

  native void nativeDeleteResources(long handle, byte[][] resourceIds);

  native void nativeOnProcessingFinished(long handle);

  native void nativeDeleteAllData(long handle);

  native boolean nativeHasActiveRegions(long handle);

  native byte[] nativeLogOfflineState(long handle, boolean verbose);
}
