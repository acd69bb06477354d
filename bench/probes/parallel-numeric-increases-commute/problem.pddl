(define (problem commute-1)
  (:domain commute)
  (:init (daylight) (= (x) 0) (= (y) 0))
  (:goal (and (seen) (a-done) (b-done) (c-done))))
