package com.zentrik.orvane.apps.vzd.map.util.jni;

/** The exception class the tests register for native errors. */
public class TestNativeException extends RuntimeException {
  private static final long serialVersionUID = 1L;

  public final int code;
  public final int loggedCode;

  public TestNativeException(String message, int code, int loggedCode) {
    super(message);
    this.code = code;
    this.loggedCode = loggedCode;
  }
}
