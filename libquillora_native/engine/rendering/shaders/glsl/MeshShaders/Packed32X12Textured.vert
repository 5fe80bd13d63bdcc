uniform highp mat4 view;
uniform highp mat4 object;
uniform highp mat4 objToUV;
attribute highp float pkdata;
varying mediump vec2 v_texCoord;

void main() {
  highp vec4 p = vec4(floor(fract(pkdata) * 4096.0), fract(pkdata * 4096.0) * 4096.0, 1.0, 1.0);
  v_texCoord = (objToUV * p).xy;
  gl_Position = view * object * p;
}
