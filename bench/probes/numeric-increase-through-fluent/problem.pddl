(define (problem itf1) (:domain itf) (:init (= (x) 0) (= (rate) 0)) (:goal (done)))
